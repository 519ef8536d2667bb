#pragma once
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/platform/platform.h"

namespace te {
class Object;
}

namespace tressidor {

// An advertisement button that shows an advertisement of the default
// placement and ignores how it ends.
class Anuncio : public te::Component {
 public:
  void ShowAds();
};

// An advertisement button that shows an advertisement of a placement and,
// however it ends, shows a follow-up object. Its object lives on across scene
// loads (it must be a root object), so a late outcome still finds it; when
// its scene is loaded again, the newcomer of the same name gives way.
class AnuncioControle : public te::Component {
 public:
  te::Object* Foi = nullptr;  // follow-up object, shown when the outcome arrives
  std::string id;             // placement used when the button gives none

  void start() override;
  void update() override;
  // Button handler: the placement `zonaId`, or `id` when it is empty.
  void OnShow(const std::string& zonaId);
  // The service's outcome callback.
  void HandleShowResult(te::AdResult result);

 private:
  // Outlives this component in the callbacks handed to the service, so an
  // outcome that arrives after the component has gone is dropped.
  std::shared_ptr<AnuncioControle*> self_ = std::make_shared<AnuncioControle*>(this);
  bool spare_ = false;
};

}  // namespace tressidor
