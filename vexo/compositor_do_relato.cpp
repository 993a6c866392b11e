#include <gtk/gtk.h>

#include <memory>

#include "ui/entrada_desktop/entrada_desktop.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "vexo/midia_do_relato.hpp"
#include "vexo/nucleo/modelos.hpp"
#include "vexo/nucleo/sessao.hpp"

namespace zerezi {

namespace compositor_do_relato {

// The session's account as one text, so the input can tell a paste that
// outlived a change of account.
std::string identidadeEmTexto(const VexoSessao& sessao) {
  const IdentidadeDoRelato i = sessao.atual();
  std::string s;
  s += i.conta ? "c:" + *i.conta : "-";
  s += '\x1f' + i.contaLocal + '\x1f';
  s += i.provedor ? "p:" + *i.provedor : "-";
  s += '\x1f' + std::to_string(i.geracao) + '\x1f';
  s += sessao.valida() ? '1' : '0';
  return s;
}

base::Tarefa<void> entregar(std::function<base::Tarefa<void>(ConversaoDeAnexos)> preparar,
                            std::vector<ArquivoDeEntrada> arquivos, std::function<bool()> valido) {
  if (!preparar) co_return;
  auto lista = std::make_shared<std::vector<ArquivoDeEntrada>>(std::move(arquivos));
  // Built before the wait, as every task here: g++ 12 destroys a capturing
  // temporary of a co_await expression twice.
  ConversaoDeAnexos conversao = [lista, valido] { return converterAnexosDoRelato(std::move(*lista), valido); };
  auto entrega = preparar(std::move(conversao));
  co_await std::move(entrega);
}

} // namespace compositor_do_relato

CompositorDoRelato envolverCompositorDoRelato(VexoSessao& sessao) {
  return [s = &sessao](CamposDoCompositorDoRelato campos) -> GtkWidget* {
    using namespace compositor_do_relato;
    auto vivo = std::make_shared<WidgetVivo>();
    auto preparar = campos.prepararAnexos;
    CamposDaEntradaDesktop e;
    e.foco = campos.foco;
    e.child = campos.child;
    e.habilitado = [s, h = campos.habilitado] { return (!h || h()) && s->valida(); };
    e.identidade = [s] { return identidadeEmTexto(*s); };
    e.prepararAnexos = [s, vivo, preparar](std::vector<ArquivoDeEntrada> arquivos) {
      const std::string antes = identidadeEmTexto(*s);
      std::function<bool()> valido = [s, vivo, antes] {
        GtkWidget* w = vivo->get();
        return w && gtk_widget_get_mapped(w) && s->valida() && identidadeEmTexto(*s) == antes;
      };
      return entregar(preparar, std::move(arquivos), std::move(valido));
    };
    GtkWidget* envolvido = EntradaDesktop(std::move(e));
    *vivo = WidgetVivo(envolvido);
    return envolvido;
  };
}

} // namespace zerezi
