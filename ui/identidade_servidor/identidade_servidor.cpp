#include "ui/identidade_servidor/identidade_servidor.hpp"

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "app/janela/navegador.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

const char* kCssDaIdentidade = R"(
.identidade-rotulo { font-size: smaller; opacity: 0.7; }
.identidade-valor { font-family: monospace; }
.identidade-muda { opacity: 0.7; }
.identidade-erro { color: @error_color; }
.identidade-primaria { color: @theme_selected_bg_color; }
.identidade-dica { font-family: monospace; font-size: smaller; opacity: 0.7; }
.identidade-titulo { font-weight: bold; font-size: larger; }
)";

enum class CorDaLinha { normal, muda, erro };

// One labelled row: the label in a fixed column, the value selectable, and
// a copy button only where `copiar` says so.
GtkWidget* linhaDaIdentidade(const char* nome, const char* rotulo, const std::string& valor, CorDaLinha cor,
                             bool copiar) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, (std::string("identidade-linha-") + nome).c_str());
  GtkWidget* r = gtk_label_new(rotulo);
  gtk_widget_set_name(r, "identidade-rotulo");
  gtk_widget_set_size_request(r, 96, -1);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_widget_set_valign(r, GTK_ALIGN_START);
  gtk_style_context_add_class(gtk_widget_get_style_context(r), "identidade-rotulo");
  GtkWidget* v = gtk_label_new(valor.c_str());
  gtk_widget_set_name(v, "identidade-valor");
  gtk_label_set_xalign(GTK_LABEL(v), 0);
  gtk_label_set_selectable(GTK_LABEL(v), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(v), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(v), PANGO_WRAP_CHAR);
  auto* estilo = gtk_widget_get_style_context(v);
  gtk_style_context_add_class(estilo, "identidade-valor");
  if (cor == CorDaLinha::muda) gtk_style_context_add_class(estilo, "identidade-muda");
  if (cor == CorDaLinha::erro) gtk_style_context_add_class(estilo, "identidade-erro");
  gtk_box_pack_start(GTK_BOX(linha), r, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), v, TRUE, TRUE, 0);
  if (copiar) {
    GtkWidget* b = gtk::botaoDeIcone("edit-copy-symbolic", "identidade-copiar", t("Copiar"));
    gtk_widget_set_valign(b, GTK_ALIGN_START);
    gtk::aoClicar(b, [valor] {
      gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), valor.c_str(),
                             static_cast<gint>(valor.size()));
    });
    gtk_box_pack_start(GTK_BOX(linha), b, FALSE, FALSE, 0);
  }
  return linha;
}

GtkWidget* conteudoDaIdentidade(const DesafioDeIdentidade& d, const std::function<void(bool)>& responder) {
  const bool mudou = d.reconhecimento == Reconhecimento::trocado;
  gtk::instalarCss(kCssDaIdentidade);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 20);

  GtkWidget* icone =
      gtk_image_new_from_icon_name(mudou ? "security-low-symbolic" : "security-high-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_name(icone, mudou ? "identidade-icone-mudou" : "identidade-icone-nova");
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 30);
  gtk_widget_set_halign(icone, GTK_ALIGN_START);
  gtk_style_context_add_class(gtk_widget_get_style_context(icone), mudou ? "identidade-erro" : "identidade-primaria");
  gtk_box_pack_start(GTK_BOX(coluna), icone, FALSE, FALSE, 0);

  GtkWidget* titulo = gtk_label_new(mudou ? t("A identidade deste servidor mudou") : t("Primeira vez neste servidor"));
  gtk_widget_set_name(titulo, "identidade-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "identidade-titulo");
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
  GtkWidget* explicacao = gtk_label_new(
      mudou ? t("Ou ele foi reinstalado, ou tem alguém no meio do caminho se passando por ele. Se você não reinstalou "
                "este "
                "servidor agora, não conecte: a senha que você digitar vai para quem estiver do outro lado.")
            : t("Guardo a impressão digital dele agora e confiro nas próximas vezes. Se um dia ela mudar, eu aviso."));
  gtk_widget_set_name(explicacao, "identidade-explicacao");
  gtk_label_set_xalign(GTK_LABEL(explicacao), 0);
  gtk_label_set_line_wrap(GTK_LABEL(explicacao), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(explicacao), 52);
  gtk_box_pack_start(GTK_BOX(coluna), explicacao, FALSE, FALSE, 0);

  gtk_box_pack_start(
      GTK_BOX(coluna),
      linhaDaIdentidade("servidor", t("Servidor"), d.host + ":" + std::to_string(d.porta), CorDaLinha::normal, false),
      FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linhaDaIdentidade("tipo", t("Tipo de chave"), d.tipo, CorDaLinha::normal, false),
                     FALSE, FALSE, 0);
  if (mudou && d.anterior)
    gtk_box_pack_start(GTK_BOX(coluna), linhaDaIdentidade("era", t("Era"), *d.anterior, CorDaLinha::muda, false), FALSE,
                       FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     linhaDaIdentidade("impressao", mudou ? t("Agora é") : t("Impressão digital"), d.impressao,
                                       mudou ? CorDaLinha::erro : CorDaLinha::normal, true),
                     FALSE, FALSE, 0);
  GtkWidget* dica =
      gtk_label_new(t("Para conferir, rode no servidor: ssh-keygen -lf /etc/ssh/ssh_host_ed25519_key.pub"));
  gtk_widget_set_name(dica, "identidade-dica");
  gtk_label_set_xalign(GTK_LABEL(dica), 0);
  gtk_label_set_line_wrap(GTK_LABEL(dica), TRUE);
  gtk_label_set_selectable(GTK_LABEL(dica), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(dica), "identidade-dica");
  gtk_box_pack_start(GTK_BOX(coluna), dica, FALSE, FALSE, 0);

  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  GtkWidget* recusar = gtk_button_new_with_label(mudou ? t("Não conectar") : t("Cancelar"));
  gtk_widget_set_name(recusar, "identidade-recusar");
  gtk::aoClicar(recusar, [responder] { responder(false); });
  GtkWidget* confiar = gtk_button_new_with_label(mudou ? t("Eu reinstalei, confio") : t("Conectar e lembrar"));
  gtk_widget_set_name(confiar, "identidade-confiar");
  // A changed key gets a plain button in the error colour, never the inviting one.
  gtk_style_context_add_class(gtk_widget_get_style_context(confiar), mudou ? "identidade-erro" : "suggested-action");
  gtk::aoClicar(confiar, [responder] { responder(true); });
  gtk_box_pack_start(GTK_BOX(botoes), recusar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(botoes), confiar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), botoes, FALSE, FALSE, 6);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  gtk_widget_show_all(rolagem);
  return rolagem;
}

} // namespace

base::Tarefa<bool> perguntarIdentidade(DesafioDeIdentidade desafio) {
  const bool padrao = desafio.reconhecimento != Reconhecimento::trocado;
  Navegador* raiz = Navegador::raiz();
  if (!raiz || !raiz->temTelaAtual() || !raiz->janela()) co_return padrao;
  const bool mudou = !padrao;
  largura::ConstrutorDeEscolha<bool> construtor = [desafio](std::function<void(bool)> responder,
                                                            std::function<void()>) {
    return conteudoDaIdentidade(desafio, responder);
  };
  auto resposta = largura::escolherNoPainel<bool>(
      std::move(construtor), {.largura = 520, .altura = 480, .dispensavel = !mudou, .nome = "identidade_servidor"});
  const std::optional<bool> r = co_await std::move(resposta);
  co_return r.value_or(padrao);
}

} // namespace zerezi
