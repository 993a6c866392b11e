// The picker of the SSH form: the hosts of ~/.ssh/config and the key files
// beside it, read on a worker; nothing is connected from here.
#include <gtk/gtk.h>

#include <utility>

#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/formulario_ssh/formulario_ssh.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace {

struct LidoDoSsh {
  std::vector<HostSsh> hosts;
  std::vector<std::string> chaves;
};

void classeNoEscolherDoSsh(GtkWidget* w, const char* classe) {
  gtk_style_context_add_class(gtk_widget_get_style_context(w), classe);
}

GtkWidget* rotuloDoEscolherDoSsh(const std::string& texto, const char* classe = nullptr) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_ellipsize(GTK_LABEL(r), PANGO_ELLIPSIZE_END);
  if (classe) classeNoEscolherDoSsh(r, classe);
  return r;
}

std::string linhaDoHost(const HostSsh& h) {
  std::string s = h.usuario.empty() ? h.host : h.usuario + "@" + h.host;
  if (h.porta != 22) s += ":" + std::to_string(h.porta);
  return s;
}

std::string nomeDoArquivoDeChave(const std::string& caminho) {
  const auto barra = caminho.find_last_of("/\\");
  return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

// One tappable row: an icon, a bold or plain title, a muted line, and an
// optional badge at the end.
GtkWidget* linhaDoEscolherDoSsh(const char* nome, const char* icone, const std::string& titulo, bool negrito,
                                const std::string& subtitulo, GtkWidget* selo) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, nome);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR), FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* t1 = rotuloDoEscolherDoSsh(titulo);
  gtk_widget_set_name(t1, "escolher-do-ssh-titulo");
  if (negrito) classeNoEscolherDoSsh(t1, "escolher-do-ssh-negrito");
  GtkWidget* t2 = rotuloDoEscolherDoSsh(subtitulo, "dim-label");
  gtk_widget_set_name(t2, "escolher-do-ssh-linha");
  gtk_box_pack_start(GTK_BOX(textos), t1, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), t2, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  if (selo) gtk_box_pack_end(GTK_BOX(caixa), selo, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), caixa);
  // The button reads as its title to a screen reader.
  atk_object_set_name(gtk_widget_get_accessible(b), titulo.c_str());
  return b;
}

GtkWidget* seloDoHost(const HostSsh& h) {
  const bool comChave = h.chave.has_value();
  GtkWidget* selo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(selo, "escolher-do-ssh-selo");
  classeNoEscolherDoSsh(selo, comChave ? "escolher-do-ssh-selo-chave" : "escolher-do-ssh-selo-senha");
  gtk_box_pack_start(GTK_BOX(selo),
                     gtk_image_new_from_icon_name(comChave ? "dialog-password-symbolic" : "input-keyboard-symbolic",
                                                  GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(comChave ? t("chave") : t("senha"));
  gtk_widget_set_name(texto, "escolher-do-ssh-selo-texto");
  gtk_box_pack_start(GTK_BOX(selo), texto, FALSE, FALSE, 0);
  return selo;
}

const char* kCssDoEscolherDoSsh = R"(
.escolher-do-ssh-negrito { font-weight: bold; }
.escolher-do-ssh-selo-chave { color: @theme_selected_bg_color; border-radius: 10px; padding: 2px 8px;
  background-color: alpha(@theme_selected_bg_color, 0.12); }
.escolher-do-ssh-selo-senha { border-radius: 10px; padding: 2px 8px; opacity: 0.7;
  background-color: alpha(currentColor, 0.08); }
)";

GtkWidget* conteudoDoEscolherDoSsh(const LidoDoSsh& lido, const std::function<void(HostSsh)>& escolher) {
  gtk::instalarCss(kCssDoEscolherDoSsh);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  GtkWidget* titulo = rotuloDoEscolherDoSsh(t("Escolha o servidor"), "escolher-do-ssh-negrito");
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
  GtkWidget* nota =
      rotuloDoEscolherDoSsh(t("Lidos do ~/.ssh/config deste computador. Nada conecta sozinho."), "dim-label");
  gtk_label_set_ellipsize(GTK_LABEL(nota), PANGO_ELLIPSIZE_NONE);
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), nota, FALSE, FALSE, 4);
  if (lido.hosts.empty()) {
    GtkWidget* vazio = rotuloDoEscolherDoSsh(t("Nenhum servidor no config. Dá para escolher só a chave abaixo."));
    gtk_widget_set_name(vazio, "escolher-do-ssh-sem-hosts");
    gtk_label_set_line_wrap(GTK_LABEL(vazio), TRUE);
    gtk_box_pack_start(GTK_BOX(coluna), vazio, FALSE, FALSE, 0);
  }
  for (const auto& h : lido.hosts) {
    GtkWidget* b = linhaDoEscolherDoSsh("escolher-do-ssh-host", "network-server-symbolic", h.apelido, true,
                                        linhaDoHost(h), seloDoHost(h));
    gtk::aoClicar(b, [escolher, h] { escolher(h); });
    gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
  }
  if (!lido.chaves.empty()) {
    gtk_box_pack_start(GTK_BOX(coluna), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 6);
    GtkWidget* so = rotuloDoEscolherDoSsh(t("Só a chave"), "escolher-do-ssh-negrito");
    gtk_box_pack_start(GTK_BOX(coluna), so, FALSE, FALSE, 0);
    for (const auto& caminho : lido.chaves) {
      GtkWidget* b = linhaDoEscolherDoSsh("escolher-do-ssh-chave", "dialog-password-symbolic",
                                          nomeDoArquivoDeChave(caminho), false, caminho, nullptr);
      gtk::aoClicar(b, [escolher, caminho] { escolher(HostSsh{"", "", 22, "", caminho}); });
      gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
    }
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  gtk_widget_show_all(rolagem);
  return rolagem;
}

} // namespace

base::Tarefa<std::optional<HostSsh>> escolherDoSsh(GtkWidget* contexto) {
  gtk::WidgetVivo vivo(contexto);
  const auto casa = pastaDoUsuario();
  LidoDoSsh lido;
  if (casa) {
    auto leitura = base::emTrabalhador([c = *casa] { return LidoDoSsh{hostsDoSsh(c), chavesDoSsh(c)}; });
    lido = co_await std::move(leitura);
  }
  if (!vivo.naTela()) co_return std::nullopt;
  if (lido.hosts.empty() && lido.chaves.empty()) {
    avisarNoTopo(vivo.widget(), AvisoNoTopo{.texto = t("Não achei nada em ~/.ssh nesta máquina.")});
    co_return std::nullopt;
  }
  largura::ConstrutorDeEscolha<HostSsh> construtor = [lido](std::function<void(HostSsh)> escolher,
                                                            std::function<void()>) {
    return conteudoDoEscolherDoSsh(lido, escolher);
  };
  auto escolha = largura::escolherNoPainel<HostSsh>(
      std::move(construtor), {.largura = 520, .altura = 520, .dispensavel = true, .nome = "escolher_do_ssh"});
  co_return co_await std::move(escolha);
}

} // namespace zerezi
