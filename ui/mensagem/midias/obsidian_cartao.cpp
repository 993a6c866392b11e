#include "ui/mensagem/midias/obsidian_cartao.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>

#include "core/documentos/cofre_obsidian.hpp"
#include "textos/idioma.hpp"
#include "ui/galeria/paginas_da_galeria.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

struct CartaoDoObsidian {
  std::function<void()> aoMudar;
  EscolhaDePasta escolher;
  bool ocupado = false;
  std::string mensagem;
  std::shared_ptr<bool> vivo;
  GtkWidget* raiz = nullptr;
  GtkWidget* linha = nullptr;

  void mostrar();
  static base::Tarefa<void> escolherPasta(std::shared_ptr<CartaoDoObsidian> c);
  static base::Tarefa<void> testar(std::shared_ptr<CartaoDoObsidian> c);
  static base::Tarefa<void> desconectar(std::shared_ptr<CartaoDoObsidian> c);
};

void CartaoDoObsidian::mostrar() {
  if (!*vivo) return;
  gtk::esvaziar(linha);
  CofreObsidian& cofre = CofreObsidian::instance();
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* logo = gtk_image_new_from_icon_name("folder-documents", GTK_ICON_SIZE_DND);
  atk_object_set_name(gtk_widget_get_accessible(logo), "Obsidian");
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* nome = gtk_label_new(cofre.configurado() ? cofre.nome.c_str() : t("Nenhum cofre conectado"));
  gtk_widget_set_name(nome, "obsidian-nome");
  gtk_label_set_xalign(GTK_LABEL(nome), 0);
  gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
  if (!mensagem.empty()) {
    GtkWidget* m = gtk_label_new(mensagem.c_str());
    gtk_widget_set_name(m, "obsidian-mensagem");
    gtk_label_set_line_wrap(GTK_LABEL(m), TRUE);
    gtk_label_set_xalign(GTK_LABEL(m), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(m), "dim-label");
    gtk_box_pack_start(GTK_BOX(textos), m, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(topo), logo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(topo), textos, TRUE, TRUE, 0);
  if (ocupado) {
    GtkWidget* anel = gtk_spinner_new();
    gtk_widget_set_name(anel, "obsidian-ocupado");
    gtk_spinner_start(GTK_SPINNER(anel));
    gtk_box_pack_end(GTK_BOX(topo), anel, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), topo, FALSE, FALSE, 0);

  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  auto botao = [&](const char* texto, const char* chave, auto acao) {
    GtkWidget* b = gtk_button_new_with_label(t(texto));
    gtk_widget_set_name(b, chave);
    gtk_widget_set_sensitive(b, !ocupado);
    std::weak_ptr<CartaoDoObsidian> fraco = static_cast<CartaoDoObsidian*>(g_object_get_data(G_OBJECT(raiz), "zerezi-cartao-vivo")) ?
        *static_cast<std::shared_ptr<CartaoDoObsidian>*>(g_object_get_data(G_OBJECT(raiz), "zerezi-cartao-vivo")) :
        std::shared_ptr<CartaoDoObsidian>();
    gtk::aoClicar(b, [fraco, acao] {
      if (auto c = fraco.lock()) base::disparar(acao(c), "cartão do cofre de notas");
    });
    gtk_box_pack_start(GTK_BOX(botoes), b, FALSE, FALSE, 0);
  };
  botao(cofre.configurado() ? "Trocar pasta" : "Escolher pasta do cofre", "obsidian-escolher", &CartaoDoObsidian::escolherPasta);
  if (cofre.configurado()) {
    botao("Testar", "obsidian-testar", &CartaoDoObsidian::testar);
    botao("Desconectar", "obsidian-desconectar", &CartaoDoObsidian::desconectar);
  }
  gtk_box_pack_start(GTK_BOX(linha), botoes, FALSE, FALSE, 0);
  gtk_widget_show_all(linha);
}

base::Tarefa<void> CartaoDoObsidian::escolherPasta(std::shared_ptr<CartaoDoObsidian> c) {
  c->ocupado = true;
  c->mensagem.clear();
  c->mostrar();
  bool mudou = false;
  try {
    std::optional<std::string> pasta = co_await c->escolher(c->raiz);
    if (pasta) {
      std::string nome = std::filesystem::path(*pasta).filename().string();
      if (nome.empty()) nome = std::filesystem::path(*pasta).parent_path().filename().string();
      co_await CofreObsidian::instance().definir(std::move(nome), *pasta);
      mudou = true;
    }
  } catch (const std::exception&) {
    c->mensagem = t("Não consegui usar essa pasta.");
  }
  if (mudou) {
    co_await testar(c);
    if (c->aoMudar) c->aoMudar();
  }
  c->ocupado = false;
  c->mostrar();
}

base::Tarefa<void> CartaoDoObsidian::testar(std::shared_ptr<CartaoDoObsidian> c) {
  c->ocupado = true;
  c->mostrar();
  try {
    const CofreObsidian::Teste r = co_await CofreObsidian::instance().testar();
    c->mensagem = std::to_string(r.notas) + " " +
                  (r.pareceCofre ? t("notas encontradas.")
                                 : t("notas encontradas. Esta pasta não tem a configuração do Obsidian (.obsidian) — "
                                     "confira se escolheu a pasta do cofre."));
  } catch (const std::exception&) {
    c->mensagem = t("Não consegui ler a pasta. Escolha de novo.");
  }
  c->ocupado = false;
  c->mostrar();
}

base::Tarefa<void> CartaoDoObsidian::desconectar(std::shared_ptr<CartaoDoObsidian> c) {
  co_await CofreObsidian::instance().desconectar();
  if (c->aoMudar) c->aoMudar();
  c->mensagem.clear();
  c->mostrar();
}

} // namespace

base::Tarefa<std::optional<std::string>> escolherPastaDoSistema(GtkWidget* origem) {
  struct Resposta {
    bool pronta = false;
    std::optional<std::string> pasta;
  };
  auto r = std::make_shared<Resposta>();
  GtkWidget* janela = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  GtkFileChooserNative* d = gtk_file_chooser_native_new(t("Escolher pasta do cofre"),
                                                        GTK_IS_WINDOW(janela) ? GTK_WINDOW(janela) : nullptr,
                                                        GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, t("Usar esta pasta"),
                                                        nullptr);
  // Answered on the main loop, without a nested loop of its own.
  g_signal_connect_data(
      d, "response", G_CALLBACK(+[](GtkNativeDialog* dl, gint resposta, gpointer dados) {
        auto& r = **static_cast<std::shared_ptr<Resposta>*>(dados);
        if (resposta == GTK_RESPONSE_ACCEPT) {
          if (char* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dl))) {
            r.pasta = f;
            g_free(f);
          }
        }
        r.pronta = true;
      }),
      new std::shared_ptr<Resposta>(r), [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<Resposta>*>(p); },
      GConnectFlags{});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(d));
  while (!r->pronta) co_await base::esperar(std::chrono::milliseconds(50));
  g_object_unref(d);
  co_return r->pasta;
}

GtkWidget* ObsidianCartao(std::function<void()> aoMudar, EscolhaDePasta escolher) {
  auto c = std::make_shared<CartaoDoObsidian>();
  c->aoMudar = std::move(aoMudar);
  c->escolher = std::move(escolher);
  c->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(c->raiz, "obsidian-cartao");
  c->vivo = galeria::vidaDe(c->raiz);
  g_object_set_data_full(G_OBJECT(c->raiz), "zerezi-cartao-vivo", new std::shared_ptr<CartaoDoObsidian>(c),
                         [](gpointer p) { delete static_cast<std::shared_ptr<CartaoDoObsidian>*>(p); });
  GtkWidget* titulo = gtk_label_new("Obsidian");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo-do-cartao");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  GtkWidget* explica = gtk_label_new(t("Opcional. Escolha a pasta do seu cofre e a conversa passa a buscar, ler e "
                                       "anotar nas suas notas. Elas continuam neste aparelho; gravar sempre pede a "
                                       "sua aprovação."));
  gtk_label_set_line_wrap(GTK_LABEL(explica), TRUE);
  gtk_label_set_xalign(GTK_LABEL(explica), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(explica), "dim-label");
  c->linha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(c->raiz), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c->raiz), explica, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c->raiz), c->linha, FALSE, FALSE, 0);
  c->mostrar();
  gtk_widget_show_all(c->raiz);
  return c->raiz;
}

} // namespace zerezi
