#include "tests/ui/painel_admin_page/apoio_do_painel.hpp"

#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/painel_admin_page/painel_admin_page.hpp"
#include "ui/vista/texto_da_vista.hpp"

namespace teste_painel_admin {

void PainelNaTela::abrir(const std::string& secao, const std::string& chave) {
  adicionarProvedorDaConta(servico.endereco(), chave);
  mostrar(secao);
}

void PainelNaTela::mostrar(const std::string& secao) {
  PaginaAdminNaTela::mostrar(zerezi::PainelAdminPage(*estado, secao, "Título " + secao));
  ASSERT_TRUE(carregou());
}

bool PainelNaTela::carregou() {
  return teste::esperarAte([&] { return pagina && !estadoDaPagina().carregando; });
}

bool PainelNaTela::recarregou(std::size_t n) {
  return teste::esperarAte([&] { return painel.leituras().size() >= n; }) && carregou() &&
         teste::esperarAte([&] { return estadoDaPagina().ocupado.empty(); });
}

zerezi::painel_admin::Painel& PainelNaTela::estadoDaPagina() const {
  auto* p =
      static_cast<std::shared_ptr<zerezi::painel_admin::Painel>*>(g_object_get_data(G_OBJECT(pagina), "painel-admin"));
  return **p;
}

std::string PainelNaTela::texto(const std::string& nome) const { return teste::textoDe(w(nome)); }

bool PainelNaTela::visivel(const std::string& nome) const {
  GtkWidget* x = w(nome);
  return x && gtk_widget_is_visible(x);
}

std::string PainelNaTela::contagem() const {
  return teste::textoDe(teste::achar(w("painel-admin-contagem"), "admin-status-tag-texto"));
}

std::vector<std::pair<std::string, std::string>> PainelNaTela::contadores() const {
  std::vector<std::pair<std::string, std::string>> r;
  GtkWidget* grade = w("painel-contadores");
  for (int i = 0; grade; ++i) {
    GtkWidget* c = teste::achar(grade, "admin-metric-" + std::to_string(i));
    if (!c) break;
    r.emplace_back(teste::textoDe(teste::achar(c, "admin-metric-valor")),
                   teste::textoDe(teste::achar(c, "admin-metric-rotulo")));
  }
  return r;
}

std::vector<std::string> PainelNaTela::titulos() const {
  std::vector<std::string> r;
  for (GtkWidget* l : teste::todos(w("painel-admin-secao"), [](GtkWidget* x) {
         return g_strcmp0(gtk_widget_get_name(x), "painel-linha-titulo") == 0;
       }))
    r.push_back(teste::textoDe(l));
  return r;
}

void PainelNaTela::clicar(const std::string& nome) {
  GtkWidget* b = w(nome);
  ASSERT_NE(b, nullptr) << nome;
  gtk_button_clicked(GTK_BUTTON(b));
}

void PainelNaTela::escolher(const std::string& nome) {
  GtkWidget* b = w(nome);
  ASSERT_NE(b, nullptr) << nome;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), TRUE);
  teste::esvaziar();
}

void PainelNaTela::digitar(const std::string& t) { gtk_entry_set_text(GTK_ENTRY(w("painel-admin-busca")), t.c_str()); }

bool PainelNaTela::aviso(const std::string& t) const {
  return teste::esperarAte([&] { return teste::mostraAviso(janela, t); });
}

GtkWidget* PainelNaTela::dialogo(const std::string& nome) const {
  GtkWidget* d = nullptr;
  teste::esperarAte([&] {
    d = teste::janelaChamada(nome);
    return d && gtk_widget_get_visible(d);
  });
  return d;
}

void PainelNaTela::preencher(GtkWidget* d, const std::string& campo, const std::string& t) {
  GtkWidget* c = teste::achar(d, campo);
  ASSERT_NE(c, nullptr) << campo;
  if (GTK_IS_ENTRY(c))
    gtk_entry_set_text(GTK_ENTRY(c), t.c_str());
  else
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(c)), t.c_str(), -1);
}

void PainelNaTela::responder(GtkWidget* d, int resposta) { gtk_dialog_response(GTK_DIALOG(d), resposta); }

} // namespace teste_painel_admin
