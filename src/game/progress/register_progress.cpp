/*
 * Gives scene data its names for the checkpoint component: the player, the markers, the stage
 * switch and the button handlers.
 */
#include "engine/scene/registry.h"
#include "game/progress/salvar.h"

namespace tressidor {

// Registers this subsystem's components, their fields and button handlers.
void register_progress(te::Registry& r) {
  // A new marker needs its line here as well as its field, its case in marker() and its place in
  // kPlayOrder. One left unset stays null and is skipped, so each stage can name just its own.
  // "dist" is inclusive: at 3, a player exactly 3 away takes the marker. isave has no name here
  // because start() reads it from the preferences.
  r.add<Salvar>("Salvar")
      .field("jogador", &Salvar::jogador)
      .field("dist", &Salvar::dist)
      .field("save1", &Salvar::save1)
      .field("save2", &Salvar::save2)
      .field("save3", &Salvar::save3)
      .field("save4", &Salvar::save4)
      .field("save5", &Salvar::save5)
      .field("save6", &Salvar::save6)
      .field("save7", &Salvar::save7)
      .field("save8", &Salvar::save8)
      .field("save9", &Salvar::save9)
      .field("save10", &Salvar::save10)
      .field("save11", &Salvar::save11)
      .field("save12", &Salvar::save12)
      .field("save13", &Salvar::save13)
      .field("save14", &Salvar::save14)
      .field("save15", &Salvar::save15)
      .field("save16", &Salvar::save16)
      .field("save17", &Salvar::save17)
      .field("save18", &Salvar::save18)
      .field("save19", &Salvar::save19)
      .field("save20", &Salvar::save20)
      .field("save21", &Salvar::save21)
      .field("save22", &Salvar::save22)
      .field("save23", &Salvar::save23)
      .field("save24", &Salvar::save24)
      .field("save25", &Salvar::save25)
      .field("save26", &Salvar::save26)
      .field("save27", &Salvar::save27)
      .field("aviso", &Salvar::aviso)
      .field("cena3", &Salvar::cena3)
      .handler("Aviso", &Salvar::Aviso)
      .handler("FechaAviso", &Salvar::FechaAviso)
      .handler("Apaga", &Salvar::Apaga)
      .handler("Link", &Salvar::Link)
      .handler("LinkeRestaura", &Salvar::LinkeRestaura);
}

}  // namespace tressidor
