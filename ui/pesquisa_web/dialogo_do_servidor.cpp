#include "ui/pesquisa_web/dialogo_do_servidor.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr int kAlturaMaxima = 520;

using Tipo = TipoServidorPesquisa;

const char* ajudaDoTipo(Tipo tipo) {
  switch (tipo) {
  case Tipo::searxng:
    return t("Servidor livre e auto-hospedado. A resposta JSON precisa estar habilitada.");
  case Tipo::openWebUi:
    return t("Usa a busca de outra instalação OpenWebUI pela API dela.");
  case Tipo::brave:
    return t("Pesquisa direta com a chave da Brave Search API.");
  case Tipo::tavily:
    return t("Pesquisa otimizada para IA com a chave da Tavily.");
  }
  return "";
}

// The line under the address: only the self-hosted kinds get a path added.
const char* dicaDoEndereco(Tipo tipo) {
  switch (tipo) {
  case Tipo::searxng:
    return t("Informe a raiz; /search?format=json é acrescentado.");
  case Tipo::openWebUi:
    return t("Informe a raiz; o endpoint de busca é acrescentado.");
  default:
    return "";
  }
}

GtkWidget* rotuloPequeno(const char* nome, const std::string& texto) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(r), 60);
  PangoAttrList* a = pango_attr_list_new();
  pango_attr_list_insert(a, pango_attr_scale_new(PANGO_SCALE_SMALL));
  gtk_label_set_attributes(GTK_LABEL(r), a);
  pango_attr_list_unref(a);
  return r;
}

GtkWidget* rotuloDoCampo(const std::string& texto) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  return r;
}

struct Edicao {
  Edicao(std::optional<ServidorPesquisa> s, bool guardada)
      : original(std::move(s)), possuiChave(guardada),
        id(original ? original->id : std::string()) {
    if (!original) {
      gchar* u = g_uuid_string_random();
      id = u;
      g_free(u);
    }
    tipo = original ? original->tipo : Tipo::searxng;
    nomeTexto = original ? original->nome : "";
    enderecoTexto = original ? original->endpoint : enderecoDoTipo(Tipo::searxng);
  }
  ~Edicao() {
    if (!janela) return;
    g_signal_handlers_disconnect_by_data(janela, this);
    gtk_widget_destroy(std::exchange(janela, nullptr));
  }
  Edicao(const Edicao&) = delete;
  Edicao& operator=(const Edicao&) = delete;

  const std::optional<ServidorPesquisa> original;
  const bool possuiChave;
  std::string id;
  Tipo tipo;
  std::string nomeTexto;
  std::string enderecoTexto;
  std::string chaveTexto;
  bool testando = false;
  bool salvando = false;
  std::optional<std::string> mensagem;
  std::optional<ServidorEditado> resultado;

  GtkWidget* janela = nullptr; // nullptr once closed
  GtkWidget* ajuda = nullptr;
  GtkWidget* caixaDoEndereco = nullptr;
  GtkWidget* dicaDoEnderecoW = nullptr;
  GtkWidget* chave = nullptr;
  GtkWidget* mensagemW = nullptr;
  GtkWidget* mensagemTexto = nullptr;
  GtkWidget* cancelar = nullptr;
  GtkWidget* testar = nullptr;
  GtkWidget* iconeDoTeste = nullptr;
  GtkWidget* girando = nullptr;
  GtkWidget* salvar = nullptr;
  GtkWidget* rolagem = nullptr;
  GtkWidget* coluna = nullptr;

  largura::EsperaDoFechamento fechou;
  std::function<void()> avisarFechou = fechou.aviso();
  base::EscopoDeTarefas escopo;

  ServidorPesquisa montarServidor(bool nomeDoTipoSeVazio) const {
    ServidorPesquisa s;
    s.id = id;
    s.nome = base::aparar(nomeTexto);
    if (s.nome.empty() && nomeDoTipoSeVazio) s.nome = rotuloDoTipo(tipo);
    s.tipo = tipo;
    s.endpoint = base::aparar(enderecoTexto);
    s.ativo = true;
    return s;
  }

  void mostrar() {
    if (!janela) return;
    const bool ocupado = testando || salvando;
    for (GtkWidget* b : {cancelar, testar, salvar}) gtk_widget_set_sensitive(b, !ocupado);
    gtk_widget_set_visible(iconeDoTeste, !testando);
    gtk_widget_set_visible(girando, testando);
    gtk_widget_set_visible(mensagemW, mensagem.has_value());
    gtk::definirTexto(mensagemTexto, mensagem.value_or(""));
    crescerAteOFim();
  }

  // An open window keeps its height, so the message under the fields would
  // land below the fold: the scrolled part asks for all it holds, up to its cap.
  void crescerAteOFim() {
    const int largura = gtk_widget_get_allocated_width(coluna);
    if (!rolagem || largura <= 1) return;
    int natural = 0;
    gtk_widget_get_preferred_height_for_width(coluna, largura, nullptr, &natural);
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), std::min(natural, kAlturaMaxima));
  }

  void novoCampoDoEndereco() {
    gtk::esvaziar(caixaDoEndereco);
    GtkWidget* e = gtk_entry_new();
    gtk_widget_set_name(e, "pesquisa-dialogo-endereco");
    gtk_entry_set_text(GTK_ENTRY(e), enderecoTexto.c_str());
    gtk_entry_set_input_purpose(GTK_ENTRY(e), GTK_INPUT_PURPOSE_URL);
    gtk_entry_set_input_hints(GTK_ENTRY(e), GtkInputHints(GTK_INPUT_HINT_NO_SPELLCHECK | GTK_INPUT_HINT_NO_EMOJI));
    g_signal_connect(e, "changed", G_CALLBACK(+[](GtkEditable* ed, gpointer d) {
                       static_cast<Edicao*>(d)->enderecoTexto = gtk_entry_get_text(GTK_ENTRY(ed));
                     }),
                     this);
    gtk_box_pack_start(GTK_BOX(caixaDoEndereco), e, FALSE, FALSE, 0);
    const char* dica = dicaDoEndereco(tipo);
    dicaDoEnderecoW = rotuloPequeno("pesquisa-dialogo-endereco-dica", dica);
    gtk_style_context_add_class(gtk_widget_get_style_context(dicaDoEnderecoW), "dim-label");
    gtk_box_pack_start(GTK_BOX(caixaDoEndereco), dicaDoEnderecoW, FALSE, FALSE, 0);
    gtk_widget_show_all(caixaDoEndereco);
    if (!*dica) gtk_widget_hide(dicaDoEnderecoW);
  }

  void mostrarDicaDaChave() {
    const char* dica = possuiChave                ? t("Já guardada — deixe vazio para manter")
                       : tipoExigeChave(tipo) ? ""
                                                  : t("Opcional");
    gtk_entry_set_placeholder_text(GTK_ENTRY(chave), dica);
  }

  void mudarTipo(Tipo novo) {
    const std::string antigo = enderecoDoTipo(tipo);
    tipo = novo;
    const std::string digitado = base::aparar(enderecoTexto);
    if (digitado.empty() || digitado == antigo) enderecoTexto = enderecoDoTipo(novo);
    mensagem.reset();
    gtk::definirTexto(ajuda, ajudaDoTipo(novo));
    novoCampoDoEndereco();
    mostrarDicaDaChave();
    mostrar();
  }

  base::Tarefa<void> fazerTeste() {
    if (testando || salvando) co_return;
    testando = true;
    mensagem.reset();
    mostrar();
    try {
      auto teste = PesquisaWeb::instance().testar(montarServidor(true), chaveTexto);
      const std::vector<ResultadoPesquisa> r = co_await std::move(teste);
      if (!janela) co_return;
      mensagem = std::string(t("Conexão confirmada:")) + " " + std::to_string(r.size()) + " " + t("resultados") + ".";
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      if (!janela) co_return;
      mensagem = std::string(t("Falhou")) + ": " + e.what();
    }
    testando = false;
    mostrar();
  }

  void fazerSalvamento() {
    if (testando || salvando) return;
    salvando = true;
    mensagem.reset();
    mostrar();
    const ServidorPesquisa s = montarServidor(false);
    const std::string chaveAparada = base::aparar(chaveTexto);
    try {
      if (tipoExigeChave(tipo) && chaveAparada.empty() && !possuiChave)
        throw FalhaPesquisa("Informe a chave de API deste servidor.");
      if (s.nome.empty()) throw FalhaPesquisa("Informe um nome para o servidor.");
      PesquisaWeb::validar(s);
    } catch (const std::exception& e) {
      mensagem = e.what();
      salvando = false;
      mostrar();
      return;
    }
    resultado = ServidorEditado{chaveAparada, s};
    gtk_widget_destroy(janela);
  }
};

GtkWidget* campoDeTexto(const char* nome, const std::string& texto, std::string* destino) {
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome);
  gtk_entry_set_text(GTK_ENTRY(e), texto.c_str());
  g_signal_connect(e, "changed", G_CALLBACK(+[](GtkEditable* ed, gpointer d) {
                     *static_cast<std::string*>(d) = gtk_entry_get_text(GTK_ENTRY(ed));
                   }),
                   destino);
  return e;
}

void montar(Edicao& x, GtkWindow* pai) {
  x.janela = gtk_dialog_new();
  gtk_widget_set_name(x.janela, "dialogo-servidor-pesquisa");
  gtk_window_set_title(GTK_WINDOW(x.janela),
                       x.original ? t("Editar servidor de pesquisa") : t("Adicionar servidor de pesquisa"));
  gtk_window_set_modal(GTK_WINDOW(x.janela), TRUE);
  if (pai) gtk_window_set_transient_for(GTK_WINDOW(x.janela), pai);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(x.janela), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(x.janela), 520, -1);

  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(x.janela));
  GtkWidget* rolagem = x.rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), kAlturaMaxima);
  GtkWidget* coluna = x.coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_size_request(coluna, 520, -1);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);

  GtkWidget* titulo = rotuloDoCampo(x.original ? t("Editar servidor de pesquisa") : t("Adicionar servidor de pesquisa"));
  gtk_widget_set_name(titulo, "pesquisa-dialogo-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(coluna), rotuloDoCampo(t("Nome")), FALSE, FALSE, 0);
  GtkWidget* nome = campoDeTexto("pesquisa-dialogo-nome", x.nomeTexto, &x.nomeTexto);
  gtk_box_pack_start(GTK_BOX(coluna), nome, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(coluna), rotuloDoCampo(t("Tipo")), FALSE, FALSE, 0);
  GtkWidget* tipo = gtk_combo_box_text_new();
  gtk_widget_set_name(tipo, "pesquisa-dialogo-tipo");
  for (Tipo k : kTiposDeServidorPesquisa) gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(tipo), nomeDoTipo(k), rotuloDoTipo(k));
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(tipo), nomeDoTipo(x.tipo));
  g_signal_connect(tipo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                     const char* id = gtk_combo_box_get_active_id(c);
                     if (!id) return;
                     for (Tipo k : kTiposDeServidorPesquisa)
                       if (std::string(id) == nomeDoTipo(k)) static_cast<Edicao*>(d)->mudarTipo(k);
                   }),
                   &x);
  gtk_box_pack_start(GTK_BOX(coluna), tipo, FALSE, FALSE, 0);
  x.ajuda = rotuloPequeno("pesquisa-dialogo-ajuda", ajudaDoTipo(x.tipo));
  gtk_box_pack_start(GTK_BOX(coluna), x.ajuda, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(coluna), rotuloDoCampo(t("Endereço do servidor")), FALSE, FALSE, 0);
  x.caixaDoEndereco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(coluna), x.caixaDoEndereco, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(coluna), rotuloDoCampo(t("Chave de API")), FALSE, FALSE, 0);
  x.chave = campoDeTexto("pesquisa-dialogo-chave", "", &x.chaveTexto);
  gtk_entry_set_visibility(GTK_ENTRY(x.chave), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(x.chave), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_entry_set_input_hints(GTK_ENTRY(x.chave), GtkInputHints(GTK_INPUT_HINT_NO_SPELLCHECK | GTK_INPUT_HINT_NO_EMOJI));
  gtk_box_pack_start(GTK_BOX(coluna), x.chave, FALSE, FALSE, 0);
  GtkWidget* cofre =
      rotuloPequeno("pesquisa-dialogo-chave-dica", t("Fica somente no cofre seguro deste aparelho; não passa pelo Zerezi."));
  gtk_style_context_add_class(gtk_widget_get_style_context(cofre), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), cofre, FALSE, FALSE, 0);

  x.mensagemW = gtk_frame_new(nullptr);
  gtk_widget_set_name(x.mensagemW, "pesquisa-dialogo-mensagem");
  x.mensagemTexto = rotuloPequeno("pesquisa-dialogo-mensagem-texto", "");
  gtk_label_set_selectable(GTK_LABEL(x.mensagemTexto), TRUE);
  g_object_set(x.mensagemTexto, "margin", 8, nullptr);
  gtk_container_add(GTK_CONTAINER(x.mensagemW), x.mensagemTexto);
  gtk_box_pack_start(GTK_BOX(coluna), x.mensagemW, FALSE, FALSE, 0);

  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);

  GtkWidget* acoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(acoes, GTK_ALIGN_END);
  gtk_container_set_border_width(GTK_CONTAINER(acoes), 12);
  gtk_box_pack_end(GTK_BOX(area), acoes, FALSE, FALSE, 0);
  x.cancelar = gtk_button_new_with_label(t("Cancelar"));
  gtk_widget_set_name(x.cancelar, "pesquisa-dialogo-cancelar");
  gtk::aoClicar(x.cancelar, [p = &x] {
    if (p->janela) gtk_widget_destroy(p->janela);
  });
  x.testar = gtk_button_new();
  gtk_widget_set_name(x.testar, "pesquisa-dialogo-testar");
  gtk_style_context_add_class(gtk_widget_get_style_context(x.testar), "flat");
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  x.iconeDoTeste = gtk_image_new_from_icon_name("network-wireless-signal-excellent-symbolic", GTK_ICON_SIZE_BUTTON);
  x.girando = gtk_spinner_new();
  gtk_widget_set_name(x.girando, "pesquisa-dialogo-testando");
  gtk_widget_set_size_request(x.girando, 16, 16);
  gtk_spinner_start(GTK_SPINNER(x.girando));
  gtk_box_pack_start(GTK_BOX(dentro), x.iconeDoTeste, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), x.girando, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(t("Testar")), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(x.testar), dentro);
  gtk::aoClicar(x.testar, [p = &x] { p->escopo.disparar(p->fazerTeste(), "testar o servidor de pesquisa"); });
  x.salvar = gtk_button_new_with_label(t("Salvar"));
  gtk_widget_set_name(x.salvar, "pesquisa-dialogo-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(x.salvar), "suggested-action");
  gtk::aoClicar(x.salvar, [p = &x] { p->fazerSalvamento(); });
  for (GtkWidget* b : {x.cancelar, x.testar, x.salvar}) gtk_box_pack_start(GTK_BOX(acoes), b, FALSE, FALSE, 0);

  g_signal_connect(x.janela, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<Edicao*>(d);
                     p->janela = nullptr;
                     p->avisarFechou();
                   }),
                   &x);
  gtk_widget_show_all(x.janela);
  for (GtkWidget* w : {x.mensagemW, x.girando}) gtk_widget_set_no_show_all(w, TRUE);
  x.novoCampoDoEndereco();
  x.mostrarDicaDaChave();
  x.mostrar();
  gtk_widget_grab_focus(nome);
}

} // namespace

base::Tarefa<std::optional<ServidorEditado>> DialogoDoServidorDePesquisa(GtkWindow* pai,
                                                                         std::optional<ServidorPesquisa> servidor,
                                                                         bool possuiChave) {
  auto x = std::make_shared<Edicao>(std::move(servidor), possuiChave);
  montar(*x, pai);
  co_await x->fechou;
  co_return x->resultado;
}

} // namespace zerezi
