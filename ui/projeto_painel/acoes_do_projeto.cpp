#include "ui/projeto_painel/acoes_do_projeto.hpp"

#include <gtk/gtk.h>

#include <filesystem>

#include "core/inteligencia/servicos_desenvolvimento.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

GtkWidget* rotuloDaExecucao(const std::string& texto, const char* nome, bool apagado) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  if (apagado) gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

// The hits of the current text, redrawn on every change of it.
struct BuscaRapidaAberta {
  std::shared_ptr<const MapaDoProjeto> mapa;
  GtkWidget* dialogo = nullptr;
  GtkWidget* lista = nullptr;
  std::vector<ItemBuscaRapida> itens;
  std::optional<ArquivoIndexado> escolhido;

  void buscar(const std::string& consulta) {
    itens = BuscaRapidaProjeto::buscar(*mapa, consulta);
    gtk::esvaziar(lista);
    if (itens.empty()) {
      GtkWidget* vazio = gtk_label_new(t("Nenhum arquivo encontrado."));
      gtk_widget_set_name(vazio, "busca-rapida-vazia");
      gtk_widget_set_vexpand(vazio, TRUE);
      gtk_box_pack_start(GTK_BOX(lista), vazio, TRUE, TRUE, 0);
    }
    for (std::size_t i = 0; i < itens.size(); ++i) {
      GtkWidget* b = gtk_button_new();
      gtk_widget_set_name(b, ("busca-rapida-" + std::to_string(i)).c_str());
      gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("text-x-generic-symbolic", GTK_ICON_SIZE_MENU),
                         FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(linha), rotuloDaExecucao(itens[i].rotulo, "busca-rapida-rotulo", false), TRUE, TRUE, 0);
      GtkWidget* linguagem = rotuloDaExecucao(itens[i].arquivo.linguagem, "busca-rapida-linguagem", true);
      gtk_style_context_add_class(gtk_widget_get_style_context(linguagem), "caption");
      gtk_box_pack_end(GTK_BOX(linha), linguagem, FALSE, FALSE, 0);
      gtk_container_add(GTK_CONTAINER(b), linha);
      const ArquivoIndexado arquivo = itens[i].arquivo;
      gtk::aoClicar(b, [this, arquivo] {
        escolhido = arquivo;
        gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_ACCEPT);
      });
      gtk_box_pack_start(GTK_BOX(lista), b, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(lista);
  }
};

} // namespace

GtkWidget* listaDeExecucoes(const std::vector<ConfiguracaoExecucaoProjeto>& configuracoes,
                            std::function<void(const ConfiguracaoExecucaoProjeto&, bool depurar)> rodar) {
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(raiz, "execucoes-do-projeto");
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 12);
  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabecalho), gtk_image_new_from_icon_name("media-playback-start-symbolic", GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  GtkWidget* titulos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = rotuloDaExecucao(t("Executar e depurar"), "execucoes-titulo", false);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "bancada-titulo");
  GtkWidget* nota = rotuloDaExecucao(t("Configurações de .zerezi/run.json e VS Code. Cada ação roda como tarefa deste "
                                       "chat e pode ser interrompida."),
                                     "execucoes-nota", true);
  gtk_label_set_ellipsize(GTK_LABEL(nota), PANGO_ELLIPSIZE_NONE);
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  gtk_box_pack_start(GTK_BOX(titulos), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(titulos), nota, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabecalho), titulos, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), cabecalho, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_vexpand(rolagem, TRUE);
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_container_add(GTK_CONTAINER(rolagem), lista);
  if (configuracoes.empty()) {
    GtkWidget* vazio = gtk_label_new(t("Nenhuma configuração de execução encontrada."));
    gtk_widget_set_name(vazio, "execucoes-vazio");
    gtk_widget_set_vexpand(vazio, TRUE);
    gtk_box_pack_start(GTK_BOX(lista), vazio, TRUE, TRUE, 0);
  }
  auto aoRodar = std::make_shared<std::function<void(const ConfiguracaoExecucaoProjeto&, bool)>>(std::move(rodar));
  for (std::size_t i = 0; i < configuracoes.size(); ++i) {
    const ConfiguracaoExecucaoProjeto c = configuracoes[i];
    const std::string n = std::to_string(i);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_name(linha, ("execucao-" + n).c_str());
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("utilities-terminal-symbolic", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_pack_start(GTK_BOX(textos), rotuloDaExecucao(c.nome, "execucao-nome", false), FALSE, FALSE, 0);
    GtkWidget* detalhe = rotuloDaExecucao(c.origem + " · " + c.comando, "execucao-comando", true);
    gtk_label_set_line_wrap(GTK_LABEL(detalhe), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(detalhe), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_lines(GTK_LABEL(detalhe), 2);
    gtk_box_pack_start(GTK_BOX(textos), detalhe, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    if (c.permiteDebug()) {
      GtkWidget* depurar = gtk::botaoDeIcone("bug-symbolic", ("execucao-depurar-" + n).c_str(), t("Depurar"));
      gtk_button_set_relief(GTK_BUTTON(depurar), GTK_RELIEF_NONE);
      gtk::aoClicar(depurar, [aoRodar, c] { (*aoRodar)(c, true); });
      gtk_box_pack_end(GTK_BOX(linha), depurar, FALSE, FALSE, 0);
    }
    GtkWidget* executar = gtk::botaoDeIcone("media-playback-start-symbolic", ("execucao-executar-" + n).c_str(), t("Executar"));
    gtk_button_set_relief(GTK_BUTTON(executar), GTK_RELIEF_NONE);
    gtk::aoClicar(executar, [aoRodar, c] { (*aoRodar)(c, false); });
    gtk_box_pack_end(GTK_BOX(linha), executar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(lista), linha, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(raiz), rolagem, TRUE, TRUE, 0);
  gtk_widget_show_all(raiz);
  return raiz;
}

base::Tarefa<bool> confirmarComando(GtkWidget* origem, std::string titulo, std::string comando, std::string confirmar) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "dialogo-rodar-configuracao");
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  if (GTK_IS_WINDOW(topo)) {
    gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  }
  gtk_window_set_default_size(GTK_WINDOW(d), 480, -1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  GtkWidget* cabeca = rotuloDaExecucao(titulo, "dialogo-titulo", false);
  gtk_style_context_add_class(gtk_widget_get_style_context(cabeca), "titulo");
  GtkWidget* texto = gtk_label_new(comando.c_str());
  gtk_widget_set_name(texto, "dialogo-texto");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(texto), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 60);
  gtk_style_context_add_class(gtk_widget_get_style_context(texto), "monospace");
  gtk_box_pack_start(GTK_BOX(area), cabeca, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), texto, FALSE, FALSE, 0);
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL), "dialogo-botao-cancelar");
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(d), confirmar.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(ok, "dialogo-botao-rodar");
  gtk_style_context_add_class(gtk_widget_get_style_context(ok), "suggested-action");
  gtk_widget_show_all(area);
  // The selection starts empty, so Enter does not confirm a command unread.
  gtk_label_select_region(GTK_LABEL(texto), 0, 0);
  const int resposta = co_await dialogos::AguardaResposta(d, std::nullopt);
  co_return resposta == GTK_RESPONSE_ACCEPT;
}

base::Tarefa<std::optional<ArquivoIndexado>> escolherNaBuscaRapida(GtkWidget* origem,
                                                                   std::shared_ptr<const MapaDoProjeto> mapa) {
  auto busca = std::make_unique<BuscaRapidaAberta>();
  busca->mapa = std::move(mapa);
  GtkWidget* d = gtk_dialog_new();
  busca->dialogo = d;
  gtk_widget_set_name(d, "busca-rapida");
  gtk_window_set_title(GTK_WINDOW(d), t("Abrir rapidamente"));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  if (GTK_IS_WINDOW(topo)) {
    gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  }
  gtk_window_set_default_size(GTK_WINDOW(d), 560, 420);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  GtkWidget* campo = gtk_search_entry_new();
  gtk_widget_set_name(campo, "busca-rapida-campo");
  gtk_entry_set_placeholder_text(GTK_ENTRY(campo), t("Buscar arquivo ou símbolo"));
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_vexpand(rolagem, TRUE);
  busca->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(rolagem), busca->lista);
  gtk_box_pack_start(GTK_BOX(area), campo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);
  // "search-changed" waits a moment after typing; every change is wanted here.
  g_signal_connect(campo, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer b) {
                     static_cast<BuscaRapidaAberta*>(b)->buscar(gtk_entry_get_text(GTK_ENTRY(e)));
                   }),
                   busca.get());
  busca->buscar("");
  gtk_widget_show_all(area);
  gtk_widget_grab_focus(campo);
  const int resposta = co_await dialogos::AguardaResposta(d, std::nullopt);
  if (resposta != GTK_RESPONSE_ACCEPT) co_return std::nullopt;
  co_return busca->escolhido;
}

base::Tarefa<std::optional<std::string>> escolherIdeDoProjeto(GtkWidget* ancora, std::vector<IdeExterna> editores) {
  const int largura = gtk_widget_get_allocated_width(ancora), altura = gtk_widget_get_allocated_height(ancora);
  if (largura <= 1 || altura <= 1 || !gtk_widget_get_mapped(ancora)) co_return std::nullopt;
  SecaoDoMenu<std::string> secao{.titulo = std::string(t("Abrir projeto em")), .itens = {}};
  secao.itens.push_back({.rotulo = t("Abrir pasta no sistema"), .icone = "folder-symbolic", .valor = "pasta-sistema"});
  for (const auto& e : editores)
    secao.itens.push_back(
        {.rotulo = e.nome, .icone = "text-x-script-symbolic", .valor = e.id, .chave = std::string("ide-") + e.id});
  // The anchor's bottom-left corner, in its window's coordinates.
  int x = 0, y = altura;
  gtk_widget_translate_coordinates(ancora, gtk_widget_get_toplevel(ancora), 0, altura, &x, &y);
  std::vector<SecaoDoMenu<std::string>> secoes;
  secoes.push_back(std::move(secao));
  auto menu = menuComSecoes<std::string>(ancora, largura::Ponto{double(x), double(y)}, std::move(secoes));
  co_return co_await std::move(menu);
}

} // namespace zerezi
