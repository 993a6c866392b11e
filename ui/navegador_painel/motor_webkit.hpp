#pragma once
// The in-app browser's engine on this desktop: the WebKitGTK plug-in,
// opened on the first tab that needs it.
#include <cstdint>
#include <memory>

#include "core/ferramentas/navegacao/navegadores.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class MotorWebKit : public MotorDaAba {
public:
  // None when the plug-in is not in the bundle or does not load. The tab
  // is found by id in the session on every event, so a closed tab hears
  // nothing.
  static std::shared_ptr<MotorWebKit> criar(std::weak_ptr<SessaoDeNavegador> sessao, std::uint64_t abaId);
  ~MotorWebKit() override;

  void carregar(const std::string& url) override;
  base::Tarefa<std::optional<std::string>> conteudo() override;
  // -1 back, 1 forward, 0 reload.
  void mover(int passo);
  bool podeMover(int passo) const;
  // The page's view, kept by the engine; the panel only places it.
  GtkWidget* vista() const { return vista_; }

  struct Eventos;

private:
  MotorWebKit(std::weak_ptr<SessaoDeNavegador> sessao, std::uint64_t abaId);
  GtkWidget* vista_ = nullptr;
  std::weak_ptr<SessaoDeNavegador> sessao_;
  std::uint64_t abaId_;
};

} // namespace zerezi
