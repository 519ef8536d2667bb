/*
 * Ties text names to the component types of the menus, settings, captions and advertisements, with
 * their fields and button handlers. Each chain describes one type, and the strings must match
 * whatever refers to them by name.
 */
#include "engine/render/parts.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/ui/ajustes.h"
#include "game/ui/anuncio.h"
#include "game/ui/anuncio_cenas.h"
#include "game/ui/legenda.h"
#include "game/ui/pausa.h"
#include "game/ui/traducao.h"

namespace tressidor {

// Registers this subsystem's components, their fields and button handlers.
void register_ui(te::Registry& r) {
  // The handler is named "Pausa" but bound to Pausa_, since a C++ member function cannot bear the
  // name of its class. The static pausado and sorteio are shared by the whole run and are not
  // listed.
  r.add<Pausa>("Pausa")
      .field("menu", &Pausa::menu)
      .field("objetos", &Pausa::objetos)
      .field("config", &Pausa::config)
      .field("opcoes", &Pausa::opcoes)
      .field("som", &Pausa::som)
      .field("comsom", &Pausa::comsom)
      .handler("Pausa", &Pausa::Pausa_)
      .handler("Continua", &Pausa::Continua)
      .handler("Reinicia", &Pausa::Reinicia)
      .handler("Configuracoes", &Pausa::Configuracoes)
      .handler("FechaConfiguracoes", &Pausa::FechaConfiguracoes)
      .handler("Sair", &Pausa::Sair);

  // A value given to igraficos lasts only until start, which replaces it with the stored
  // preference.
  r.add<Ajustes>("Ajustes")
      .field("ligado", &Ajustes::ligado)
      .field("obliga", &Ajustes::obliga)
      .field("obdesliga", &Ajustes::obdesliga)
      .field("luz", &Ajustes::luz)
      .field("igraficos", &Ajustes::igraficos)
      .field("txtgraficos", &Ajustes::txtgraficos)
      .field("objgrafico1", &Ajustes::objgrafico1)
      .field("objgrafico2", &Ajustes::objgrafico2)
      .field("txtsom", &Ajustes::txtsom)
      .field("objsom1", &Ajustes::objsom1)
      .field("objsom2", &Ajustes::objsom2)
      .handler("SomLiga", &Ajustes::SomLiga)
      .handler("SomDesliga", &Ajustes::SomDesliga)
      .handler("Graficoleve", &Ajustes::Graficoleve)
      .handler("GraficoBom", &Ajustes::GraficoBom)
      .handler("Liga", &Ajustes::Liga)
      .handler("Desliga", &Ajustes::Desliga);

  auto t = r.add<Traducao>("Traducao");
  // The fields come from the same table as the texts, so a label added to kTexts is registered
  // without a change here.
  for (const Traducao::Entry& e : Traducao::kTexts) t.field(e.name, e.label);

  r.add<Legenda>("Legenda")
      .field("rotulo", &Legenda::rotulo)
      .field("ingles", &Legenda::ingles)
      .field("portugues", &Legenda::portugues);

  r.add<Anuncio>("Anuncio").handler("ShowAds", &Anuncio::ShowAds);
  // HandleShowResult is left out because it is reached through the callback that OnShow passes to
  // the service, not from a button.
  r.add<AnuncioControle>("AnuncioControle")
      .field("Foi", &AnuncioControle::Foi)
      .field("id", &AnuncioControle::id)
      .handler("OnShow", &AnuncioControle::OnShow);
  r.add<AnuncioCenas>("AnuncioCenas").field("tela", &AnuncioCenas::tela).field("cenas", &AnuncioCenas::cenas);
}

}  // namespace tressidor
