#include "ui/provedores/bloco_de_versao.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app/presets/presets.hpp"
#include "base/texto.hpp"
#include "core/oficial/conta/conta_do_runtime.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kMaximoDaVersao = 60;

struct Bloco {
  GtkWidget* rotulo;
  std::string runtimeId;
  base::EscopoDeTarefas escopo;
};

void mostrar(Bloco* b, const std::string& detalhe) {
  gtk_label_set_text(GTK_LABEL(b->rotulo), (b->runtimeId + " \u00B7 " + detalhe).c_str());
}

base::Tarefa<void> perguntarVersao(Bloco* b) {
  // The tool's whole version text, shown by its first line (qwen's profiles run "qwen").
  auto leitura = RuntimeOficial::versaoInstalada(b->runtimeId);
  const std::string detalhe = linhaDaVersao(co_await std::move(leitura));
  mostrar(b, detalhe.empty() ? std::string(t("não instalado")) : detalhe);
}

} // namespace

bool runtimeConhecido(std::string_view runtimeId) {
  if (runtimeId.empty()) return false;
  for (const auto& p : presets::todos())
    if (p.access == ProviderAccess::contaOficial && p.runtimeId == runtimeId) return true;
  return false;
}

std::string linhaDaVersao(std::string_view saida) {
  std::size_t inicio = 0;
  while (inicio <= saida.size()) {
    std::size_t fim = saida.find('\n', inicio);
    if (fim == std::string_view::npos) fim = saida.size();
    std::string linha = base::aparar(saida.substr(inicio, fim - inicio));
    if (!linha.empty()) return base::cortarUtf16(base::utf8Leniente(linha), kMaximoDaVersao);
    inicio = fim + 1;
  }
  return {};
}

GtkWidget* BlocoDeVersaoDoProvedor(const std::string& runtimeId, bool compacto) {
  GtkWidget* rotulo = gtk_label_new("");
  gtk_widget_set_name(rotulo, ("bloco-versao-" + runtimeId).c_str());
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  auto* ctx = gtk_widget_get_style_context(rotulo);
  gtk_style_context_add_class(ctx, "dim-label");
  if (compacto) gtk_style_context_add_class(ctx, "bloco-versao-compacto");
  auto* b = new Bloco{rotulo, runtimeId.empty() ? std::string("?") : runtimeId, {}};
  g_object_set_data_full(G_OBJECT(rotulo), "zerezi-bloco-versao", b, [](gpointer p) { delete static_cast<Bloco*>(p); });
  if (!runtimeConhecido(runtimeId)) {
    mostrar(b, t("não instalado"));
    return rotulo;
  }
  mostrar(b, "\u2026");
  b->escopo.disparar(perguntarVersao(b), "versão da ferramenta do provedor");
  return rotulo;
}

} // namespace zerezi
