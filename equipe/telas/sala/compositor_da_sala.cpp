#include "equipe/telas/sala/compositor_da_sala.hpp"

#include <gtk/gtk.h>

#include "app/janela/selecao_de_arquivos.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/telas/sala/anexos_da_sala.hpp"
#include "equipe/telas/sala/compositor_da_sala_regras.hpp"
#include "equipe/telas/sala/estado_da_sala.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/barra_de_escrever_conversa.hpp"
#include "ui/entrada_desktop/enter_envia.hpp"
#include "ui/entrada_desktop/entrada_desktop.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace compositor_da_sala_detalhe {

using nlohmann::json;

struct Compositor {
  EstadoDaSala* estado = nullptr;
  GtkWidget* raiz = nullptr;
  GtkWidget* anexar = nullptr;
  GtkWidget* cancelar = nullptr;
  GtkWidget* mencionar = nullptr;
  GtkWidget* emoji = nullptr;
  GtkWidget* campo = nullptr;
  GtkWidget* dica = nullptr;
  GtkWidget* enviar = nullptr;
  GtkWidget* iconeEnviar = nullptr;
  bool escrevendo = false; // the composer itself changes the buffer
};

Compositor* de(GtkWidget* w) { return w ? static_cast<Compositor*>(g_object_get_data(G_OBJECT(w), "compositor-da-sala")) : nullptr; }

GtkTextBuffer* buffer(const Compositor& c) { return gtk_text_view_get_buffer(GTK_TEXT_VIEW(c.campo)); }

std::string texto(const Compositor& c) {
  GtkTextIter a, b;
  gtk_text_buffer_get_bounds(buffer(c), &a, &b);
  gchar* s = gtk_text_buffer_get_text(buffer(c), &a, &b, FALSE);
  std::string r = s ? s : "";
  g_free(s);
  return r;
}

void definirTexto(Compositor& c, const std::string& s, int cursor) {
  c.escrevendo = true;
  gtk_text_buffer_set_text(buffer(c), s.c_str(), static_cast<gint>(s.size()));
  GtkTextIter i;
  gtk_text_buffer_get_iter_at_offset(buffer(c), &i, cursor);
  gtk_text_buffer_place_cursor(buffer(c), &i);
  c.escrevendo = false;
}

void focar(Compositor& c) {
  if (gtk_widget_get_sensitive(c.campo)) gtk_widget_grab_focus(c.campo);
}

GtkWidget* botao(const char* icone, const char* nome, const char* dica) {
  GtkWidget* b = gtk::botaoDeIcone(icone, nome, dica);
  gtk_widget_set_valign(b, GTK_ALIGN_END);
  return b;
}

base::Tarefa<void> emoji(Compositor* c) {
  EstadoDaSala& estado = *c->estado;
  const auto guarda = estado.guarda();
  std::vector<SecaoDoMenu<std::string>> s(1);
  for (const auto& e : sala_page::emojisDoCompositor()) {
    ItemDoMenu<std::string> i;
    i.rotulo = e;
    i.icone = "face-smile-symbolic";
    i.valor = e;
    i.chave = "equipe-emoji-" + e;
    s[0].itens.push_back(std::move(i));
  }
  auto menu = menuNoControle<std::string>(c->emoji, std::move(s));
  auto escolha = co_await std::move(menu);
  if (!escolha || !estado.valida(guarda)) co_return;
  GtkTextIter a, b;
  gtk_text_buffer_get_iter_at_mark(buffer(*c), &a, gtk_text_buffer_get_insert(buffer(*c)));
  gtk_text_buffer_get_iter_at_mark(buffer(*c), &b, gtk_text_buffer_get_selection_bound(buffer(*c)));
  const int inicio = gtk_text_iter_get_offset(&a), fim = gtk_text_iter_get_offset(&b);
  const auto novo = sala_page::textoComEmoji(texto(*c), inicio, fim, *escolha);
  definirTexto(*c, novo.texto, novo.cursor);
  estado._digitando(novo.texto);
  focar(*c);
}

base::Tarefa<void> mencionar(Compositor* c) {
  EstadoDaSala& estado = *c->estado;
  const auto guarda = estado.guarda();
  auto menu = menuNoControle<json>(c->mencionar, sala_page::secoesDeMencao(estado._membros, estado.pessoa().first));
  auto escolha = co_await std::move(menu);
  if (!escolha || !estado.valida(guarda)) co_return;
  const std::string id = escolha->value("user_id", "");
  const std::string nome = escolha->value("nome", "");
  if (id.empty()) co_return;
  estado._mencoes.insert(id);
  const std::string novo = sala_page::textoComMencao(texto(*c), nome);
  definirTexto(*c, novo, static_cast<int>(g_utf8_strlen(novo.c_str(), -1)));
  estado._digitando(novo);
  focar(*c);
}

base::Tarefa<void> anexar(Compositor* c) {
  EstadoDaSala& estado = *c->estado;
  const auto guarda = estado.guarda();
  try {
    auto escolha = SelecaoDeArquivos::instance().escolher(
        PedidoDeSelecao{.titulo = t("Anexar"), .varios = false, .grupos = {GrupoDeTipos{t("Anexos"), {}}}});
    auto caminhos = co_await std::move(escolha);
    if (caminhos.empty() || !estado.valida(guarda)) co_return;
    auto adicionar = estado._adicionarArquivo(caminhos.front(), [&estado, guarda] { return estado.valida(guarda); });
    co_await std::move(adicionar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (estado.valida(guarda)) estado.avisar(textoDoErroDaEquipe(std::current_exception()));
  }
}

void aoEnviar(Compositor* c) {
  EstadoDaSala& estado = *c->estado;
  switch (sala_page::acaoDoBotao(estado._gravando, texto(*c), estado._anexos.size())) {
    case sala_page::AcaoDoBotao::enviarAudio:
    case sala_page::AcaoDoBotao::gravar:
      estado.disparar(estado._audio(false), "áudio da sala");
      break;
    case sala_page::AcaoDoBotao::enviar:
      estado._texto = texto(*c);
      estado.disparar(estado._enviar(), "enviar na sala");
      break;
  }
}

void atualizar(Compositor& c) {
  EstadoDaSala& estado = *c.estado;
  const bool gravando = estado._gravando;
  gtk_widget_set_sensitive(c.anexar, !gravando);
  gtk_widget_set_sensitive(c.mencionar, !gravando);
  gtk_widget_set_sensitive(c.campo, !gravando);
  gtk_widget_set_visible(c.cancelar, gravando);
  const std::string s = texto(c);
  gtk::definirTexto(c.dica, gravando ? t("gravando áudio…") : t("Mensagem (@ para mencionar)"));
  gtk_widget_set_visible(c.dica, s.empty());
  const auto acao = sala_page::acaoDoBotao(gravando, s, estado._anexos.size());
  const char* icone = acao == sala_page::AcaoDoBotao::gravar ? "audio-input-microphone-symbolic" : "mail-send-symbolic";
  const char* dica = acao == sala_page::AcaoDoBotao::gravar       ? "Gravar áudio"
                     : acao == sala_page::AcaoDoBotao::enviarAudio ? "Enviar áudio"
                                                                   : "Enviar";
  gtk_image_set_from_icon_name(GTK_IMAGE(c.iconeEnviar), icone, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(c.enviar, t(dica));
  atk_object_set_name(gtk_widget_get_accessible(c.enviar), t(dica));
}

} // namespace compositor_da_sala_detalhe

using namespace compositor_da_sala_detalhe;

base::Tarefa<void> receberArquivosNaSala(EstadoDaSala& estado, std::vector<ArquivoDeEntrada> arquivos) {
  const auto guarda = estado.guarda();
  auto valido = [&estado, guarda] { return estado.valida(guarda) && !estado._semAcesso; };
  if (!valido()) co_return;
  if (sala_page::passaDoLimiteDeAnexos(arquivos.size(), estado._anexos.size())) {
    estado.avisar(t("Máximo de 6 anexos em espera."));
    co_return;
  }
  for (auto& a : arquivos) {
    if (!valido()) co_return;
    try {
      std::string caminho = a.caminho;
      // A picture pasted from the clipboard has only its bytes: it goes
      // through this user's private folder like a fetched copy.
      if (caminho.empty() && a.bytes)
        caminho = gravarCopiaDoAnexo(a.nome.empty() ? std::string("clipboard.png") : a.nome,
                                     std::string(a.bytes->begin(), a.bytes->end()));
      auto adicionar = estado._adicionarArquivo(caminho, valido);
      co_await std::move(adicionar);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      if (valido()) estado.avisar(textoDoErroDaEquipe(std::current_exception()));
      co_return;
    }
  }
}

GtkWidget* CompositorDaSala(EstadoDaSala& estado) {
  auto* c = new Compositor;
  c->estado = &estado;

  c->anexar = botao("mail-attachment-symbolic", "equipe-anexar", t("Anexar"));
  c->cancelar = botao("window-close-symbolic", "equipe-cancelar-audio", t("Cancelar"));
  gtk_widget_set_no_show_all(c->cancelar, TRUE);
  c->mencionar = botao("mail-mark-important-symbolic", "equipe-mencionar", t("Mencionar"));
  // The icon theme has no at-sign: the sign itself, in the icons' weight.
  GtkWidget* arroba = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(arroba), "<span weight=\"bold\" size=\"large\">@</span>");
  gtk_button_set_image(GTK_BUTTON(c->mencionar), arroba);
  gtk::aoClicar(c->anexar, [c] { c->estado->disparar(anexar(c), "anexar na sala"); });
  gtk::aoClicar(c->cancelar, [c] { c->estado->disparar(c->estado->_audio(true), "cancelar o áudio da sala"); });
  gtk::aoClicar(c->mencionar, [c] { c->estado->disparar(mencionar(c), "mencionar na sala"); });

  GtkWidget* area = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_widget_set_name(area, "equipe-campo-area");
  estilizar(area, "box { border: 1px solid alpha(@theme_fg_color, 0.15); border-radius: 18px; padding: 2px 8px;"
                  " background-color: @theme_base_color; }");
  c->emoji = botao("face-smile-symbolic", "equipe-emoji", t("Emoji"));
  gtk_button_set_relief(GTK_BUTTON(c->emoji), GTK_RELIEF_NONE);
  gtk::aoClicar(c->emoji, [c] { c->estado->disparar(emoji(c), "emoji na sala"); });
  gtk_box_pack_start(GTK_BOX(area), c->emoji, FALSE, FALSE, 0);

  GtkWidget* sobre = gtk_overlay_new();
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  // One line to six, growing with the text.
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 22);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 6 * 20 + 8);
  c->campo = gtk_text_view_new();
  gtk_widget_set_name(c->campo, "equipe-compositor");
  atk_object_set_name(gtk_widget_get_accessible(c->campo), t("Mensagem"));
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(c->campo), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(c->campo), 4);
  gtk_text_view_set_bottom_margin(GTK_TEXT_VIEW(c->campo), 4);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(c->campo), FALSE);
  gtk_container_add(GTK_CONTAINER(rolagem), EnterEnvia(c->campo, [c] {
                      if (!c->estado->_gravando) aoEnviar(c);
                    }));
  gtk_container_add(GTK_CONTAINER(sobre), rolagem);
  c->dica = gtk_label_new(t("Mensagem (@ para mencionar)"));
  gtk_widget_set_name(c->dica, "equipe-compositor-dica");
  gtk_widget_set_halign(c->dica, GTK_ALIGN_START);
  gtk_widget_set_valign(c->dica, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_start(c->dica, 4);
  gtk_widget_set_no_show_all(c->dica, TRUE);
  estilizar(c->dica, "label { color: alpha(@theme_fg_color, 0.5); }");
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), c->dica);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), c->dica, TRUE);
  gtk_box_pack_start(GTK_BOX(area), sobre, TRUE, TRUE, 0);
  g_signal_connect(buffer(*c), "changed", G_CALLBACK(+[](GtkTextBuffer*, gpointer d) {
                     auto* c = static_cast<Compositor*>(d);
                     // The composer's own edits report their text themselves.
                     if (!c->escrevendo) c->estado->_digitando(texto(*c));
                     atualizar(*c);
                   }),
                   c);

  c->enviar = gtk_button_new();
  gtk_widget_set_name(c->enviar, "equipe-enviar");
  c->iconeEnviar = gtk_image_new_from_icon_name("audio-input-microphone-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_container_add(GTK_CONTAINER(c->enviar), c->iconeEnviar);
  gtk_style_context_add_class(gtk_widget_get_style_context(c->enviar), "suggested-action");
  gtk_style_context_add_class(gtk_widget_get_style_context(c->enviar), "circular");
  gtk_widget_set_valign(c->enviar, GTK_ALIGN_END);
  gtk::aoClicar(c->enviar, [c] { aoEnviar(c); });

  GtkWidget* barra = BarraDeEscreverConversa(area, c->enviar, {c->anexar, c->cancelar, c->mencionar});
  gtk_container_set_border_width(GTK_CONTAINER(barra), 8);

  CamposDaEntradaDesktop campos;
  campos.foco = c->campo;
  campos.child = barra;
  EstadoDaSala* e = &estado;
  campos.prepararAnexos = [e](std::vector<ArquivoDeEntrada> arquivos) { return receberArquivosNaSala(*e, std::move(arquivos)); };
  campos.habilitado = [e] { return !e->_gravando && !e->_semAcesso; };
  campos.aoColarTexto = [c] { c->estado->_digitando(texto(*c)); };
  campos.identidade = [e] { return std::to_string(e->geracaoDaConta()) + "|" + e->salaId; };
  c->raiz = EntradaDesktop(std::move(campos));
  g_object_set_data_full(G_OBJECT(c->raiz), "compositor-da-sala", c, +[](gpointer d) { delete static_cast<Compositor*>(d); });
  atualizar(*c);
  return c->raiz;
}

void atualizarCompositorDaSala(GtkWidget* w) {
  if (Compositor* c = de(w)) atualizar(*c);
}

void focarCompositorDaSala(GtkWidget* w) {
  if (Compositor* c = de(w)) focar(*c);
}

void limparCompositorDaSala(GtkWidget* w) {
  if (Compositor* c = de(w)) definirTexto(*c, "", 0);
}

std::string textoDoCompositorDaSala(GtkWidget* w) {
  Compositor* c = de(w);
  return c ? texto(*c) : std::string();
}

} // namespace zerezi
