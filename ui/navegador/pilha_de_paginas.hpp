#pragma once
// The root navigator of a window: a GtkStack of pages inside a GtkOverlay,
// where the top notices go.
#include <functional>
#include <memory>
#include <vector>

#include "app/janela/navegador.hpp"
#include "base/ouvivel.hpp"

namespace zerezi {

class PilhaDePaginas final : public Navegador {
public:
  PilhaDePaginas();
  ~PilhaDePaginas() override;
  PilhaDePaginas(const PilhaDePaginas&) = delete;
  PilhaDePaginas& operator=(const PilhaDePaginas&) = delete;

  // The overlay that holds the stack; the caller puts it in a window (the
  // navigator keeps its own reference).
  GtkWidget* widget() const { return sobreposicao_; }

  GtkWindow* janela() const override;
  bool temTelaAtual() const override { return !paginas_.empty(); }
  GtkWidget* sobreposicao() const override { return sobreposicao_; }

  void empilhar(GtkWidget* pagina) override;
  void desempilhar() override;
  void substituir(GtkWidget* pagina) override;
  void voltarAoPrimeiro() override;

  bool podeVoltar() const { return paginas_.size() > 1; }
  std::size_t quantidade() const { return paginas_.size(); }
  GtkWidget* paginaAtual() const { return paginas_.empty() ? nullptr : paginas_.back(); }
  GtkWidget* primeiraPagina() const { return paginas_.empty() ? nullptr : paginas_.front(); }
  // Every page change.
  base::Ouvivel& mudancas() { return mudancas_; }
  // Expires when the navigator goes, for listeners that may outlive it.
  std::weak_ptr<void> vida() const { return vida_; }

private:
  void mostrarTopo();
  void retirar(GtkWidget* pagina);

  GtkWidget* sobreposicao_;
  GtkWidget* pilha_;
  std::vector<GtkWidget*> paginas_;
  unsigned contador_ = 0;
  base::Ouvivel mudancas_;
  std::shared_ptr<void> vida_ = std::make_shared<int>(0);
};

} // namespace zerezi
