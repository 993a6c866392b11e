#include "mensagens/canais/conectar_meta.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/endereco_https.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "mensagens/canais/autorizacao_no_navegador.hpp"
#include "mensagens/canais/dialogo_do_canal.hpp"
#include "mensagens/canais/pedido_na_sessao.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {
namespace conectar_meta_detalhe {

using nlohmann::json;
namespace campo = base::campo;

constexpr int kRespostaDoServico = 1;
constexpr int kConectarEscolhidas = 2;
// A Page picture larger than this is not a picture worth waiting for.
constexpr std::size_t kMaiorFoto = 4 * 1024 * 1024;

std::chrono::steady_clock::time_point agora() {
  const auto& relogio = ConectarMeta::ritmo().relogio;
  return relogio ? relogio() : std::chrono::steady_clock::now();
}

void avisar(const gtk::WidgetVivo& contexto, const std::string& texto) {
  if (contexto.widget()) visual_mensagens::avisarMensagens(contexto.widget(), texto);
}

void recarregarContas() { base::disparar(MensagensEstado::instance().carregar(), "recarregar as contas de Mensagens"); }

// ---- the wait for the person on Meta's side ----

struct Espera {
  Espera(std::string s, SessaoDeMensagens sessao_) : state(std::move(s)), sessao(std::move(sessao_)) {}
  ~Espera() { parar(); }

  std::string state;
  SessaoDeMensagens sessao;
  GtkWidget* dialogo = nullptr; // valid while `fim` is false
  GtkWidget* instrucao = nullptr;
  std::chrono::steady_clock::time_point inicio = agora();
  guint relogio = 0;
  bool emVoo = false;
  bool passoDoCodigo = false;
  bool fim = false;
  std::optional<json> resultado;
  // Last, so that a poll in flight goes before the rest of the wait.
  base::EscopoDeTarefas polls;

  void parar() {
    if (relogio) g_source_remove(relogio);
    relogio = 0;
  }
  void encerrar(json r) {
    if (fim) return;
    resultado = std::move(r);
    fim = true;
    parar();
    gtk_dialog_response(GTK_DIALOG(dialogo), kRespostaDoServico);
  }
  bool toleraFalha(const std::string& texto) const {
    // A poll refused for another account would never succeed again.
    if (!sessao.atual()) return false;
    if (texto.find("expirou") != std::string::npos) return false;
    return agora() - inicio <= ConectarMeta::kToleranciaDeFalhas;
  }
};

base::Tarefa<void> consultarMeta(Espera* e) {
  struct Pouso {
    Espera* e;
    ~Pouso() { e->emVoo = false; }
  } pouso{e};
  json r;
  std::optional<std::string> falha;
  try {
    auto pedido = canais::pedirNaSessao(e->sessao, "GET", "/meta/estado", nullptr,
                                        {.query = Consulta{{"state", e->state}}});
    r = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = textoDoErroDeMensagens(std::current_exception());
  }
  if (e->fim) co_return;
  if (falha) {
    if (!e->toleraFalha(*falha)) e->encerrar(json{{"status", "error"}, {"error", *falha}});
    co_return;
  }
  const std::string status = campo::formaDeTexto(r, "status");
  if (status == "confirmar") {
    if (!e->passoDoCodigo) {
      e->passoDoCodigo = true;
      gtk_label_set_text(GTK_LABEL(e->instrucao),
                         t("Falta um passo: digite este código na página que abriu no navegador."));
    }
    co_return;
  }
  if (status == "pending") co_return;
  e->encerrar(std::move(r));
}

// One poll at a time: a tick that finds one in flight waits for the next.
gboolean aoTique(gpointer dado) {
  auto* e = static_cast<Espera*>(dado);
  if (e->fim) {
    e->relogio = 0;
    return G_SOURCE_REMOVE;
  }
  if (e->emVoo) return G_SOURCE_CONTINUE;
  e->emVoo = true;
  e->polls.disparar(consultarMeta(e), "consultar a conexão da Meta");
  return G_SOURCE_CONTINUE;
}

GtkWidget* rotuloDoCodigo(const std::string& codigo) {
  GtkWidget* r = gtk_label_new(codigo.c_str());
  gtk_widget_set_name(r, "meta-codigo");
  gtk_label_set_selectable(GTK_LABEL(r), TRUE);
  atk_object_set_name(gtk_widget_get_accessible(r), codigo.c_str());
  PangoAttrList* a = pango_attr_list_new();
  pango_attr_list_insert(a, pango_attr_size_new(30 * PANGO_SCALE));
  pango_attr_list_insert(a, pango_attr_weight_new(PANGO_WEIGHT_ULTRABOLD));
  pango_attr_list_insert(a, pango_attr_letter_spacing_new(8 * PANGO_SCALE));
  gtk_label_set_attributes(GTK_LABEL(r), a);
  pango_attr_list_unref(a);
  return r;
}

// Closes with the service's last answer (or the failure it made of the
// polls), none when the person cancels.
base::Tarefa<std::optional<json>> esperarMeta(GtkWidget* contexto, std::string state, std::string codigo,
                                              SessaoDeMensagens sessao) {
  GtkWidget* d = canais::novoDialogoDoCanal(contexto, "meta-esperando", t("Conectar Messenger e Instagram"), 440);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* giro = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(giro));
  gtk_widget_set_valign(giro, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), giro, FALSE, FALSE, 0);
  GtkWidget* instrucao = canais::textoDoDialogo(
      t("Entre no Facebook, escolha as Páginas e autorize. Depois, na página do navegador, digite este código."),
      "meta-instrucao");
  gtk_box_pack_start(GTK_BOX(linha), instrucao, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(area), linha, FALSE, FALSE, 0);
  if (!codigo.empty()) gtk_box_pack_start(GTK_BOX(area), rotuloDoCodigo(codigo), FALSE, FALSE, 8);
  canais::botaoDoDialogo(d, t("Cancelar"), GTK_RESPONSE_CANCEL, "dialogo-botao-cancelar");

  auto e = std::make_unique<Espera>(std::move(state), std::move(sessao));
  e->dialogo = d;
  e->instrucao = instrucao;
  // The dialog may go with its window before it answers: the wait ends as cancelled.
  g_signal_connect(d, "destroy", G_CALLBACK(+[](GtkWidget* dialogo, gpointer dado) {
                     auto* espera = static_cast<Espera*>(dado);
                     espera->fim = true;
                     espera->parar();
                     gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_CANCEL);
                   }),
                   e.get());
  dialogos::AguardaResposta resposta(d, std::nullopt);
  e->relogio = g_timeout_add(static_cast<guint>(ConectarMeta::ritmo().intervalo.count()), aoTique, e.get());
  const int r = co_await resposta;
  e->fim = true;
  e->parar();
  g_signal_handlers_disconnect_by_data(d, e.get());
  if (r == kRespostaDoServico && e->resultado) co_return std::move(e->resultado);
  co_return std::nullopt;
}

// ---- the choice of Pages and channels ----

struct Escolhas {
  // In the order the Pages were first touched; a Page keeps its entry.
  std::vector<std::pair<std::string, std::set<std::string>>> porPagina;
  GtkWidget* conectar = nullptr;

  std::set<std::string>& de(const std::string& pagina) {
    for (auto& [id, canais] : porPagina)
      if (id == pagina) return canais;
    porPagina.emplace_back(pagina, std::set<std::string>{});
    return porPagina.back().second;
  }
  json lista() const {
    json r = json::array();
    for (const auto& [id, canais] : porPagina)
      if (!canais.empty())
        r.push_back({{"page_id", id}, {"messenger", canais.count("messenger") > 0},
                     {"instagram", canais.count("instagram") > 0}});
    return r;
  }
};

struct Elo {
  std::shared_ptr<Escolhas> escolhas;
  std::string pagina;
  std::string canal;
};

GtkWidget* opcaoDaPagina(const std::shared_ptr<Escolhas>& escolhas, const json& pagina, const std::string& canal,
                         const std::string& rotulo, bool bloqueada) {
  const std::string id = campo::formaDeTexto(pagina, "page_id");
  const auto ja = campo::textos(pagina, "ja");
  const bool conectada = std::find(ja.begin(), ja.end(), canal) != ja.end();
  GtkWidget* b = gtk_check_button_new();
  gtk_widget_set_name(b, ("meta-escolha-" + canal + "-" + id).c_str());
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* titulo = gtk_label_new(rotulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  if (conectada) {
    GtkWidget* sub = gtk_label_new(t("Já conectada"));
    gtk_label_set_xalign(GTK_LABEL(sub), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
    gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
    atk_object_set_description(gtk_widget_get_accessible(b), t("Já conectada"));
  }
  gtk_container_add(GTK_CONTAINER(b), textos);
  atk_object_set_name(gtk_widget_get_accessible(b), rotulo.c_str());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), conectada);
  gtk_widget_set_sensitive(b, !conectada && !bloqueada);
  g_signal_connect_data(b, "toggled", G_CALLBACK(+[](GtkToggleButton* botao, gpointer dado) {
                          auto* elo = static_cast<Elo*>(dado);
                          auto& canais = elo->escolhas->de(elo->pagina);
                          if (gtk_toggle_button_get_active(botao)) canais.insert(elo->canal);
                          else canais.erase(elo->canal);
                          gtk_widget_set_sensitive(elo->escolhas->conectar, !elo->escolhas->lista().empty());
                        }),
                        new Elo{escolhas, id, canal}, [](gpointer d, GClosure*) { delete static_cast<Elo*>(d); },
                        GConnectFlags{});
  return b;
}

GtkWidget* nota(const std::string& texto, const char* classe) {
  GtkWidget* r = canais::textoDoDialogo(texto, "meta-nota");
  gtk_style_context_add_class(gtk_widget_get_style_context(r), classe);
  return r;
}

// ---- the Page's round picture ----

constexpr int kLadoDaFoto = 40;
constexpr const char* kFoto = "zerezi-foto-da-pagina";

gboolean desenharFoto(GtkWidget* w, cairo_t* cr, gpointer) {
  const double lado = kLadoDaFoto;
  cairo_arc(cr, lado / 2, lado / 2, lado / 2, 0, 2 * M_PI);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0x08 / 255.0, 0x66 / 255.0, 0xFF / 255.0);
  cairo_paint(cr);
  if (auto* foto = static_cast<GdkPixbuf*>(g_object_get_data(G_OBJECT(w), kFoto))) {
    const double escala = lado / std::min(gdk_pixbuf_get_width(foto), gdk_pixbuf_get_height(foto));
    cairo_scale(cr, escala, escala);
    gdk_cairo_set_source_pixbuf(cr, foto, (lado / escala - gdk_pixbuf_get_width(foto)) / 2,
                                (lado / escala - gdk_pixbuf_get_height(foto)) / 2);
    cairo_paint(cr);
    return TRUE;
  }
  // A white flag on its pole, while there is no picture.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, 14, 10);
  cairo_line_to(cr, 14, 31);
  cairo_stroke(cr);
  cairo_move_to(cr, 15, 11);
  cairo_line_to(cr, 28, 11);
  cairo_line_to(cr, 25, 16);
  cairo_line_to(cr, 28, 21);
  cairo_line_to(cr, 15, 21);
  cairo_close_path(cr);
  cairo_fill(cr);
  return TRUE;
}

base::Tarefa<void> baixarFoto(GtkWidget* circulo, std::string endereco) {
  gtk::WidgetVivo vivo(circulo);
  transporte::RespostaHttp r;
  try {
    auto pedido = transporte::pedirTexto("GET", endereco, {}, std::chrono::seconds(20));
    r = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    co_return; // the flag stays
  }
  if (!vivo.widget() || r.status != 200 || r.corpo.empty() || r.corpo.size() > kMaiorFoto) co_return;
  GdkPixbufLoader* leitor = gdk_pixbuf_loader_new();
  const bool lida = gdk_pixbuf_loader_write(leitor, reinterpret_cast<const guchar*>(r.corpo.data()), r.corpo.size(),
                                            nullptr) &&
                    gdk_pixbuf_loader_close(leitor, nullptr);
  GdkPixbuf* foto = lida ? gdk_pixbuf_loader_get_pixbuf(leitor) : nullptr;
  if (foto && gdk_pixbuf_get_width(foto) > 0 && gdk_pixbuf_get_height(foto) > 0) {
    g_object_set_data_full(G_OBJECT(vivo.widget()), kFoto, g_object_ref(foto), g_object_unref);
    gtk_widget_queue_draw(vivo.widget());
  }
  if (!lida) gdk_pixbuf_loader_close(leitor, nullptr);
  g_object_unref(leitor);
}

GtkWidget* fotoDaPagina(const json& pagina) {
  GtkWidget* circulo = gtk_drawing_area_new();
  gtk_widget_set_name(circulo, "meta-pagina-foto");
  gtk_widget_set_size_request(circulo, kLadoDaFoto, kLadoDaFoto);
  gtk_widget_set_valign(circulo, GTK_ALIGN_CENTER);
  g_signal_connect(circulo, "draw", G_CALLBACK(desenharFoto), nullptr);
  const std::string foto = campo::formaDeTexto(pagina, "foto");
  // An address from the service: fetched only over TLS from a named host.
  if (base::enderecoHttpsComHost(foto)) base::disparar(baixarFoto(circulo, foto), "baixar a foto da Página");
  return circulo;
}

GtkWidget* cartaoDaPagina(const std::shared_ptr<Escolhas>& escolhas, const json& pagina) {
  const std::string id = campo::formaDeTexto(pagina, "page_id");
  const bool casa = pagina.value("casa", json()) == json(true);
  const bool podeResponder = pagina.value("pode_responder", json(true)) != json(false);
  const bool bloqueada = casa || !podeResponder;
  GtkWidget* cartao = gtk_frame_new(nullptr);
  gtk_widget_set_name(cartao, ("meta-pagina-" + id).c_str());
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 10);
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_box_pack_start(GTK_BOX(cabeca), fotoDaPagina(pagina), FALSE, FALSE, 0);
  GtkWidget* nome = gtk_label_new(campo::formaDeTexto(pagina, "nome").c_str());
  gtk_label_set_xalign(GTK_LABEL(nome), 0);
  gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
  PangoAttrList* negrito = pango_attr_list_new();
  pango_attr_list_insert(negrito, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  gtk_label_set_attributes(GTK_LABEL(nome), negrito);
  pango_attr_list_unref(negrito);
  gtk_box_pack_start(GTK_BOX(cabeca), nome, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), cabeca, FALSE, FALSE, 0);
  if (casa)
    gtk_box_pack_start(GTK_BOX(caixa), nota(t("Página oficial da Tamsel: não entra na caixa do Zerezi."), "error"),
                       FALSE, FALSE, 0);
  else if (!podeResponder)
    gtk_box_pack_start(GTK_BOX(caixa), nota(t("Você não tem permissão para responder mensagens desta Página."), "error"),
                       FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), opcaoDaPagina(escolhas, pagina, "messenger", "Messenger", bloqueada), FALSE,
                     FALSE, 0);
  if (!campo::formaDeTexto(pagina, "ig_id").empty())
    gtk_box_pack_start(
        GTK_BOX(caixa),
        opcaoDaPagina(escolhas, pagina, "instagram", "Instagram @" + campo::formaDeTexto(pagina, "ig_usuario"),
                      bloqueada),
        FALSE, FALSE, 0);
  else
    gtk_box_pack_start(GTK_BOX(caixa), nota(t("Sem conta profissional do Instagram ligada a esta Página."), "dim-label"),
                       FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(cartao), caixa);
  return cartao;
}

// The choices, none when cancelled or when nothing new was chosen.
base::Tarefa<std::optional<json>> escolherPaginas(GtkWidget* contexto, json estado) {
  GtkWidget* d = canais::novoDialogoDoCanal(contexto, "meta-escolher-paginas", t("Escolha as Páginas"), 480);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  auto escolhas = std::make_shared<Escolhas>();
  std::vector<json> paginas;
  if (const json* lista = campo::membro(estado, "paginas"); lista && lista->is_array())
    for (const auto& p : *lista)
      if (p.is_object()) paginas.push_back(p);
  canais::botaoDoDialogo(d, t("Cancelar"), GTK_RESPONSE_CANCEL, "dialogo-botao-cancelar");
  escolhas->conectar = canais::botaoDoDialogo(d, t("Conectar"), kConectarEscolhidas, "meta-conectar-escolhidas", true);
  gtk_widget_set_sensitive(escolhas->conectar, FALSE);
  if (paginas.empty()) {
    gtk_box_pack_start(GTK_BOX(area),
                       canais::textoDoDialogo(t("A Meta não mostrou nenhuma Página. Confira se você administra uma "
                                                "Página do Facebook e se marcou ela na autorização.")),
                       FALSE, FALSE, 0);
  } else {
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_name(rolagem, "meta-paginas");
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 420);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    for (const auto& p : paginas) gtk_box_pack_start(GTK_BOX(coluna), cartaoDaPagina(escolhas, p), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(rolagem), coluna);
    gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);
  }
  dialogos::AguardaResposta resposta(d, std::nullopt);
  const int r = co_await resposta;
  if (r != kConectarEscolhidas) co_return std::nullopt;
  json lista = escolhas->lista();
  if (lista.empty()) co_return std::nullopt;
  co_return lista;
}

// The text of a failed call, or none when it succeeded with `saida`.
template <typename F>
base::Tarefa<std::optional<std::string>> tentar(F chamada, json& saida) {
  try {
    auto pedido = chamada();
    saida = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    co_return textoDoErroDeMensagens(std::current_exception());
  }
  co_return std::nullopt;
}

} // namespace conectar_meta_detalhe

ConectarMeta::Ritmo& ConectarMeta::ritmo() {
  static Ritmo r;
  return r;
}

base::Tarefa<bool> ConectarMeta::conectar(GtkWidget* contexto) {
  using namespace conectar_meta_detalhe;
  gtk::WidgetVivo vivo(contexto);
  // Every step of the attempt speaks for the account that began it.
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  json inicio;
  auto iniciar = tentar([&] { return canais::pedirNaSessao(sessao, "POST", "/meta/iniciar"); }, inicio);
  if (auto falha = co_await std::move(iniciar)) {
    avisar(vivo, *falha);
    co_return false;
  }
  const std::string state = campo::formaDeTexto(inicio, "state");
  const std::string url = base::aparar(campo::formaDeTexto(inicio, "url"));
  const std::string codigo = campo::formaDeTexto(inicio, "codigo");
  if (base::aparar(state).empty() || url.empty()) co_return false;

  auto abrir = canais::abrirAutorizacao(url);
  switch (co_await std::move(abrir)) {
  case canais::AberturaDaAutorizacao::aberta:
    break;
  case canais::AberturaDaAutorizacao::recusada:
    avisar(vivo, t("Não consegui abrir a autorização agora."));
    co_return false;
  case canais::AberturaDaAutorizacao::semNavegador:
    avisar(vivo, t("Não consegui abrir o navegador."));
    co_return false;
  }
  if (!vivo.widget()) co_return false;

  auto espera = esperarMeta(vivo.widget(), state, codigo, sessao);
  std::optional<json> fim = co_await std::move(espera);
  if (!fim || !vivo.widget()) co_return false;
  if (campo::formaDeTexto(*fim, "status") != "escolher") {
    const std::string erro = base::aparar(campo::formaDeTexto(*fim, "error"));
    avisar(vivo, erro.empty() ? std::string(t("Não conectou; tente novamente")) : erro);
    co_return false;
  }

  auto escolha = escolherPaginas(vivo.widget(), std::move(*fim));
  std::optional<json> escolhas = co_await std::move(escolha);
  if (!escolhas || escolhas->empty() || !vivo.widget()) co_return false;

  json resposta;
  json corpo = {{"state", state}, {"escolhas", std::move(*escolhas)}};
  auto envio = tentar(
      [&] {
        return canais::pedirNaSessao(sessao, "POST", "/meta/conectar", corpo, {.prazo = std::chrono::seconds(60)});
      },
      resposta);
  if (auto falha = co_await std::move(envio)) {
    avisar(vivo, *falha);
    co_return false;
  }
  const json* contas = campo::membro(resposta, "contas");
  const std::size_t n = contas && contas->is_array() ? contas->size() : 0;
  recarregarContas();
  // An answer that connected nothing is no success to announce.
  if (n == 0) avisar(vivo, t("Nenhuma conta foi conectada. Tente novamente."));
  else
    avisar(vivo, n == 1 ? t("Conectada. As mensagens novas chegam em Mensagens.")
                        : t("Conectadas. As mensagens novas chegam em Mensagens."));
  co_return n > 0;
}

base::Tarefa<bool> ConectarMeta::desconectar(GtkWidget* contexto, std::string id) {
  using namespace conectar_meta_detalhe;
  gtk::WidgetVivo vivo(contexto);
  // "", "." and ".." stay path segments even escaped, and would delete something else.
  if (id.empty() || id == "." || id == "..") {
    avisar(vivo, t("Não consegui falar com o servidor. Tente de novo."));
    co_return false;
  }
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  json resposta;
  auto apagar = tentar(
      [&] { return canais::pedirNaSessao(sessao, "DELETE", "/meta/conta/" + componenteDaUriMensagens(id)); },
      resposta);
  if (auto falha = co_await std::move(apagar)) {
    avisar(vivo, *falha);
    co_return false;
  }
  recarregarContas();
  co_return true;
}

} // namespace zerezi
