#include "dazudirs/telas/rotinas_aprovadas.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/automacoes/automacoes.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/rotinas_no_pc.hpp"
#include "dazudirs/telas/dazudir_page.hpp"
#include "textos/idioma.hpp"
#include "ui/settings_page/linhas_dos_ajustes.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

struct SecaoDasRotinasAprovadas {
  GtkWidget* lista = nullptr;
  // Only the newest read draws: an older one may end after it.
  std::uint64_t leitura = 0;
  // The withdrawal started here moves the focus to what stays.
  bool focarDepois = false;
  // What the rows show now: a change elsewhere that leaves it the same does
  // not rebuild them under the keyboard's focus.
  std::vector<std::string> desenhado;
  bool jaDesenhou = false;
};
using Fraca = std::weak_ptr<SecaoDasRotinasAprovadas>;

// The routine's title and its companion's name, from the automation while
// it is still here.
std::string tituloDaAprovada(const std::string& automacaoId) {
  const auto a = Automacoes::instance().porId(automacaoId);
  if (!a) return t("Rotina que não existe mais");
  std::string titulo = a->titulo.empty() ? std::string(t("Rotina sem título")) : a->titulo;
  if (const auto d = DazudirsEstado::instance().porId(a->dazudirId)) titulo += " · " + d->nome;
  return titulo;
}

base::Tarefa<void> retirarAprovacao(Fraca fraca, std::string conta, std::string automacaoId) {
  if (auto s = fraca.lock()) s->focarDepois = true;
  co_await AprovacoesDasRotinas::instance().retirar(std::move(conta), std::move(automacaoId));
}

void desenhar(const std::shared_ptr<SecaoDasRotinasAprovadas>& s, const std::string& conta,
              const std::vector<std::string>& ids) {
  std::vector<std::string> retrato{conta};
  for (const auto& id : ids) {
    retrato.push_back(id);
    retrato.push_back(tituloDaAprovada(id));
  }
  if (s->jaDesenhou && retrato == s->desenhado) return;
  s->jaDesenhou = true;
  s->desenhado = std::move(retrato);
  gtk_container_foreach(GTK_CONTAINER(s->lista), [](GtkWidget* w, gpointer) { gtk_widget_destroy(w); }, nullptr);
  GtkWidget* primeiro = nullptr;
  if (ids.empty()) {
    GtkWidget* vazia = gtk_label_new(t("Nenhuma rotina aprovada neste computador."));
    gtk_widget_set_name(vazia, "rotinas-aprovadas-vazia");
    gtk_label_set_xalign(GTK_LABEL(vazia), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(vazia), "dim-label");
    gtk_widget_set_margin_start(vazia, 6);
    gtk_box_pack_start(GTK_BOX(s->lista), vazia, FALSE, FALSE, 0);
  }
  Fraca fraca = s;
  for (const auto& id : ids) {
    const std::string titulo = tituloDaAprovada(id);
    GtkWidget* botao = gtk_button_new_with_label(t("Retirar"));
    gtk_widget_set_name(botao, ("rotina-aprovada-retirar:" + id).c_str());
    atk_object_set_name(gtk_widget_get_accessible(botao), (std::string(t("Retirar a aprovação de")) + " " + titulo).c_str());
    gtk::aoClicar(botao, [fraca, conta, id, botao] {
      gtk_widget_set_sensitive(botao, FALSE);
      base::disparar(retirarAprovacao(fraca, conta, id), "retirar a aprovação de uma rotina");
    });
    GtkWidget* linha = linhaComControle("alarm-symbolic", titulo, botao);
    gtk_widget_set_name(linha, ("rotina-aprovada:" + id).c_str());
    gtk_box_pack_start(GTK_BOX(s->lista), linha, FALSE, FALSE, 0);
    if (!primeiro) primeiro = botao;
  }
  gtk_widget_show_all(s->lista);
  // The button pressed is gone: the keyboard goes on from the list's first.
  if (s->focarDepois) {
    s->focarDepois = false;
    if (primeiro) gtk_widget_grab_focus(primeiro);
  }
}

base::Tarefa<void> recarregar(Fraca fraca) {
  auto s = fraca.lock();
  if (!s) co_return;
  const std::uint64_t minha = ++s->leitura;
  s.reset();
  const std::string conta = DazudirsEstado::instance().contaDoApp();
  auto leitura = AprovacoesDasRotinas::instance().aprovadasDe(conta);
  const std::vector<std::string> ids = co_await std::move(leitura);
  s = fraca.lock();
  if (!s || s->leitura != minha) co_return;
  desenhar(s, conta, ids);
}

} // namespace

GtkWidget* RotinasAprovadasNosAjustes() {
  auto s = std::make_shared<SecaoDasRotinasAprovadas>();
  Fraca fraca = s;
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(coluna, "rotinas-aprovadas");
  juntar(coluna, linhaInformativa(t("Rotinas aprovadas neste computador"),
                                  t("Uma rotina retirada pergunta de novo antes de rodar aqui."),
                                  "security-high-symbolic"));
  s->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(s->lista, "rotinas-aprovadas-lista");
  atk_object_set_name(gtk_widget_get_accessible(s->lista), t("Rotinas aprovadas neste computador"));
  juntar(coluna, s->lista);
  g_object_set_data_full(
      G_OBJECT(coluna), "secao", new std::shared_ptr<SecaoDasRotinasAprovadas>(s),
      +[](gpointer p) { delete static_cast<std::shared_ptr<SecaoDasRotinasAprovadas>*>(p); });
  auto refazer = [fraca] { base::disparar(recarregar(fraca), "listar as rotinas aprovadas"); };
  dazudir_page::ouvir(coluna, AprovacoesDasRotinas::instance(), refazer);
  // The account, the companions' names and the routines' titles.
  dazudir_page::ouvir(coluna, DazudirsEstado::instance(), refazer);
  dazudir_page::ouvir(coluna, Automacoes::instance(), refazer);
  refazer();
  gtk_widget_show_all(coluna);
  return coluna;
}

} // namespace zerezi
