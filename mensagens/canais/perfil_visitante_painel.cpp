#include "mensagens/canais/perfil_visitante_painel.hpp"

#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "app/janela/abertura_de_urls.hpp"
#include "app/janela/navegador.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace perfil_visitante_painel_detalhe {

struct Painel {
  PerfilVisitanteSite perfil;
  std::shared_ptr<ControleConversaMensagens> controle;
  GuardaDoPerfilVisitante guarda;
  GtkWidget* raiz = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  std::shared_ptr<bool> vivo = std::make_shared<bool>(true);

  bool atual() const { return guarda && guarda(); }
};

void nomear(GtkWidget* w, const char* nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome);
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

GtkWidget* rotulo(const std::string& texto, const char* nome) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  nomear(l, nome, texto);
  return l;
}

// The panel is a window of its own: its notices go to the main window's.
void avisar(GtkWidget* botao, const std::string& texto) {
  Navegador* n = Navegador::raiz();
  GtkWidget* lugar = n && n->sobreposicao() ? n->sobreposicao() : botao;
  visual_mensagens::avisarMensagens(lugar, texto);
}

std::string linhaDoTipo(const std::string& kind) {
  if (kind == "site_login") return textoEnvioSite("Identificação recebida do site na data abaixo.");
  if (kind == "guest_informado") return textoEnvioSite("Dados informados pelo visitante.");
  return textoEnvioSite("Sem identificação confirmada pelo site.");
}

base::Tarefa<void> abrirCadastro(std::shared_ptr<bool> vivo, GtkWidget* botao, std::string url) {
  bool falhou = false;
  try {
    auto abertura = AberturaDeUrls::instance().abrir(url);
    co_await std::move(abertura);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falhou = true;
  }
  if (falhou && *vivo) avisar(botao, t("Não consegui abrir o navegador."));
}

void aoAbrirCadastro(Painel* p, GtkWidget* botao) {
  // Asked again: the panel may have outlived the conversation it showed.
  if (!p->atual()) return;
  if (!perfil_visitante_site::enderecoSeguro(p->perfil.cadastroUrl)) {
    avisar(botao, t("Este endereço não pode ser aberto."));
    return;
  }
  base::disparar(abrirCadastro(p->vivo, botao, p->perfil.cadastroUrl), "abrir o cadastro do visitante no site");
}

void construir(Painel* p) {
  gtk::esvaziar(p->raiz);
  if (!p->atual()) return;
  const PerfilVisitanteSite& perfil = p->perfil;
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 20);

  GtkWidget* titulo = rotulo(textoEnvioSite("Dados do visitante"), "mensagens-perfil-visitante-titulo");
  estilizar(titulo, "label { font-size: 22px; font-weight: 700; }");
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);

  GtkWidget* tipo = rotulo(linhaDoTipo(perfil.kind), "mensagens-perfil-visitante-tipo");
  gtk_widget_set_margin_top(tipo, 8);
  gtk_box_pack_start(GTK_BOX(coluna), tipo, FALSE, FALSE, 0);

  if (perfil.identificadoEm >= 1) {
    const std::string quando =
        formatos::formatarDataEpoch(perfil.identificadoEm, {.incluirAno = true, .incluirHora = true});
    GtkWidget* data = rotulo(quando, "mensagens-perfil-visitante-data");
    estilizar(data, "label { color: alpha(@theme_fg_color, 0.7); }");
    gtk_box_pack_start(GTK_BOX(coluna), data, FALSE, FALSE, 0);
  }

  GtkWidget* aviso = rotulo(textoEnvioSite("Este registro não confirma uma sessão atual nem concede acesso ao Zerezi."),
                            "mensagens-perfil-visitante-aviso");
  gtk_widget_set_margin_top(aviso, 8);
  estilizar(aviso, "label { color: alpha(@theme_fg_color, 0.7); font-size: 13px; }");
  gtk_box_pack_start(GTK_BOX(coluna), aviso, FALSE, FALSE, 0);

  struct Linha {
    const char* rotulo;
    const std::string& valor;
    const char* nome;
    bool mostrar;
  };
  const Linha linhas[] = {
      {"Nome", perfil.nome, "mensagens-perfil-visitante-nome", true},
      {"E-mail", perfil.email, "mensagens-perfil-visitante-email", true},
      {"Telefone", perfil.telefone, "mensagens-perfil-visitante-telefone", true},
      {"ID do cliente no site", perfil.idCliente, "mensagens-perfil-visitante-id-cliente", perfil.loginNoSite()},
  };
  for (const auto& l : linhas) {
    if (!l.mostrar || l.valor.empty()) continue;
    GtkWidget* w = rotulo(textoEnvioSite(l.rotulo) + ": " + l.valor, l.nome);
    gtk_label_set_selectable(GTK_LABEL(w), TRUE);
    gtk_widget_set_margin_top(w, 12);
    gtk_box_pack_start(GTK_BOX(coluna), w, FALSE, FALSE, 0);
  }

  if (perfil.loginNoSite() && !perfil.cadastroUrl.empty()) {
    const std::string texto = textoEnvioSite("Abrir cadastro no site");
    GtkWidget* botao = gtk_button_new_with_label(texto.c_str());
    gtk_button_set_image(GTK_BUTTON(botao), gtk_image_new_from_icon_name("window-new-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(botao), TRUE);
    gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
    gtk_widget_set_halign(botao, GTK_ALIGN_START);
    gtk_widget_set_margin_top(botao, 12);
    nomear(botao, "mensagens-perfil-visitante-cadastro", texto);
    gtk::aoClicar(botao, [p, botao] { aoAbrirCadastro(p, botao); });
    gtk_box_pack_start(GTK_BOX(coluna), botao, FALSE, FALSE, 0);
  }

  gtk_box_pack_start(GTK_BOX(p->raiz), coluna, FALSE, FALSE, 0);
  gtk_widget_show_all(coluna);
}

} // namespace perfil_visitante_painel_detalhe

GtkWidget* PainelPerfilVisitante(PerfilVisitanteSite perfil, std::shared_ptr<ControleConversaMensagens> controle,
                                 GuardaDoPerfilVisitante guarda) {
  using namespace perfil_visitante_painel_detalhe;
  auto* p = new Painel{std::move(perfil), std::move(controle), std::move(guarda)};
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  nomear(p->raiz, "mensagens-perfil-visitante-painel", textoEnvioSite("Dados do visitante"));
  if (p->controle) p->ouvinte = p->controle->adicionarOuvinte([p] { construir(p); });
  g_signal_connect_data(
      p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto* painel = static_cast<Painel*>(d);
        *painel->vivo = false;
        if (painel->controle && painel->ouvinte) painel->controle->removerOuvinte(std::exchange(painel->ouvinte, 0));
      }),
      p, [](gpointer d, GClosure*) { delete static_cast<Painel*>(d); }, G_CONNECT_DEFAULT);
  construir(p);
  return p->raiz;
}

base::Tarefa<void> perfil_visitante_painel::abrirPerfilVisitanteComCustodia(
    PerfilVisitanteSite perfil, std::shared_ptr<ControleConversaMensagens> controle, GuardaDoPerfilVisitante guarda) {
  if (!guarda || !guarda()) co_return;
  auto construtor = [perfil = std::move(perfil), controle = std::move(controle),
                     guarda = std::move(guarda)](std::function<void()>) {
    return PainelPerfilVisitante(perfil, controle, guarda);
  };
  auto espera = largura::esperarPainelMostrado(
      construtor, {.dispensavel = true, .rolarConteudo = true, .nome = "mensagens-perfil-visitante-dialogo"});
  co_await std::move(espera);
}

} // namespace zerezi
