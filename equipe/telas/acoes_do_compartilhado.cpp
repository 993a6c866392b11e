#include "equipe/telas/acoes_do_compartilhado.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <exception>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/registros/message.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace acoes_do_compartilhado_detalhe {

using nlohmann::json;

// The widget the flow started from, until it is destroyed.
class Vista {
public:
  explicit Vista(GtkWidget* w) : vivo_(std::make_shared<bool>(w != nullptr)), w_(w) {
    if (!w) return;
    g_signal_connect_data(w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) { *static_cast<std::shared_ptr<bool>*>(p)->get() = false; }),
                          new std::shared_ptr<bool>(vivo_),
                          [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<bool>*>(p); },
                          GConnectFlags(0));
  }
  bool viva() const { return *vivo_; }
  GtkWidget* widget() const { return viva() ? w_ : nullptr; }

private:
  std::shared_ptr<bool> vivo_;
  GtkWidget* w_;
};

std::string idDe(const ChatCompartilhado& chat) { return chat.eu().value("id", std::string()); }

// The same person still signed in and the view still shown.
struct Passo {
  ChatCompartilhado* chat;
  std::string conta;
  std::shared_ptr<Vista> vista;
  bool vale() const { return vista->viva() && !conta.empty() && idDe(*chat) == conta; }
  bool mesmaConta() const { return !conta.empty() && idDe(*chat) == conta; }
};

void avisar(const Passo& p, const std::string& texto) {
  if (GtkWidget* w = p.vista->widget()) avisarEquipe(w, texto);
}

base::Tarefa<void> denunciar(Passo p, Message mensagem) {
  auto pergunta = acoes::perguntar(
      p.vista->widget(), "compartilhado-denuncia", t("Por que você está denunciando?"), "",
      {{t("Ofensiva ou abusiva"), "Ofensiva ou abusiva"},
       {t("Spam"), "Spam"},
       {t("Conteúdo impróprio"), "Conteúdo impróprio"},
       {t("Outro motivo"), "Outro motivo"}});
  const auto motivo = co_await std::move(pergunta);
  if (!motivo || !p.mesmaConta()) co_return;
  const std::string sid = mensagem.autor() ? mensagem.autor()->sid() : std::string();
  auto pedido = EquipeApi::pedir("POST", caminhoCodificado({"mensagem", sid, "denunciar"}), json{{"motivo", *motivo}});
  co_await std::move(pedido);
  if (p.vale()) avisar(p, t("Denúncia enviada ao dono da equipe. Obrigado por avisar."));
}

base::Tarefa<void> bloquear(Passo p, Message mensagem) {
  const std::string autor = mensagem.autor() ? mensagem.autor()->id() : std::string();
  auto pedido = EquipeApi::pedir("POST", "/bloqueio", json{{"user_id", autor}, {"bloquear", true}});
  co_await std::move(pedido);
  if (!p.mesmaConta()) co_return;
  if (const auto sala = p.chat->salaDe(mensagem.conversationId)) {
    auto sync = p.chat->sincronizar(*sala);
    co_await std::move(sync);
  }
  if (p.vale()) avisar(p, t("Pessoa bloqueada."));
}

base::Tarefa<void> apagar(Passo p, Message mensagem) {
  auto pergunta = confirmarNaEquipe(p.vista->widget(), t("Apagar para todos"),
                                    t("Esta mensagem sai da conversa e não volta."), t("Apagar"),
                                    EstiloDaConfirmacao::perigo);
  const bool sim = co_await std::move(pergunta);
  if (!sim || !p.mesmaConta()) co_return;
  auto pedido = p.chat->apagarParaTodos(mensagem);
  co_await std::move(pedido);
}

GtkWidget* listaDoEncaminhar(const std::vector<json>& destinos, std::function<void(std::string)> escolher) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(caixa, "compartilhado-encaminhar");
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 16);
  GtkWidget* titulo = gtk_label_new(t("Encaminhar mensagem"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
  if (destinos.empty()) {
    GtkWidget* vazio = gtk_label_new(textoAcaoCompartilhada("Nenhuma conversa disponível para encaminhar.").c_str());
    gtk_widget_set_name(vazio, "compartilhado-encaminhar-vazio");
    gtk_style_context_add_class(gtk_widget_get_style_context(vazio), "dim-label");
    gtk_box_pack_start(GTK_BOX(caixa), vazio, FALSE, FALSE, 12);
    return caixa;
  }
  for (const auto& d : destinos) {
    const std::string id = d["id"].is_string() ? d["id"].get<std::string>() : d["id"].dump();
    const std::string nome = d.value("nome", json()).is_string() ? d["nome"].get<std::string>() : std::string();
    const std::string equipe =
        d.value("equipe_nome", json()).is_string() ? d["equipe_nome"].get<std::string>() : std::string();
    GtkWidget* b = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_widget_set_name(b, ("encaminhar-para-" + id).c_str());
    atk_object_set_name(gtk_widget_get_accessible(b), nome.c_str());
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("mail-send-symbolic", GTK_ICON_SIZE_BUTTON), FALSE,
                       FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    GtkWidget* n = gtk_label_new(nome.c_str());
    gtk_label_set_xalign(GTK_LABEL(n), 0);
    gtk_box_pack_start(GTK_BOX(textos), n, FALSE, FALSE, 0);
    if (!equipe.empty()) {
      GtkWidget* e = gtk_label_new(equipe.c_str());
      gtk_label_set_xalign(GTK_LABEL(e), 0);
      gtk_style_context_add_class(gtk_widget_get_style_context(e), "dim-label");
      gtk_box_pack_start(GTK_BOX(textos), e, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(b), linha);
    gtk::aoClicar(b, [escolher, id] { escolher(id); });
    gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  }
  return caixa;
}

base::Tarefa<void> encaminhar(Passo p, Message mensagem) {
  if (!p.mesmaConta()) co_return;
  auto pedido = EquipeApi::pedir("GET", "/caixa", json(nullptr), Consulta{{"desde", "0"}, {"espera", "0"}});
  const json caixa = co_await std::move(pedido);
  if (!p.vale()) co_return;
  const auto atual = p.chat->salaDe(mensagem.conversationId).value_or("");
  auto destinos = destinosDoEncaminhar(caixa, atual);
  largura::ConstrutorDeEscolha<std::string> construtor =
      [destinos](std::function<void(std::string)> escolher, std::function<void()>) {
        return listaDoEncaminhar(destinos, std::move(escolher));
      };
  auto painel = largura::escolherNoPainel<std::string>(construtor, {.nome = "painel-encaminhar"});
  const auto destino = co_await std::move(painel);
  if (!destino || !p.vale()) co_return;
  const auto agora = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  auto envio = p.chat->encaminhar(mensagem, *destino, "f_" + std::to_string(agora));
  co_await std::move(envio);
  if (p.vale()) avisar(p, textoAcaoCompartilhada("Mensagem encaminhada."));
}

// What a reaction chip reacts with.
struct Reacao {
  AppState* estado;
  Message mensagem;
  std::string emoji;
};

// One style sheet for every quote on screen, installed at the first.
void classeDaCitacao(GtkWidget* w) {
  static bool instalada = false;
  if (!instalada) {
    if (GdkScreen* tela = gdk_screen_get_default()) {
      GtkCssProvider* css = gtk_css_provider_new();
      gtk_css_provider_load_from_data(css,
                                      ".citacao-compartilhada { border-left: 3px solid @theme_selected_bg_color;"
                                      " border-radius: 5px; background-color: alpha(@theme_selected_bg_color, 0.06);"
                                      " padding: 6px 9px; margin-bottom: 6px; }"
                                      " .citacao-compartilhada .citacao-autor { color: @theme_selected_bg_color; }",
                                      -1, nullptr);
      gtk_style_context_add_provider_for_screen(tela, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
      g_object_unref(css);
      instalada = true;
    }
  }
  gtk_style_context_add_class(gtk_widget_get_style_context(w), "citacao-compartilhada");
}

base::Tarefa<void> executar(Passo p, Message mensagem, std::string valor,
                            std::function<void(const std::string&)> aoEscolher) {
  if (valor.starts_with("reagir:")) {
    auto r = p.chat->reagir(mensagem, valor.substr(7));
    co_await std::move(r);
  } else if (valor == "responder") {
    p.chat->responderAMensagem(mensagem);
    if (aoEscolher) aoEscolher("responder_compartilhado");
  } else if (valor == "copiar") {
    const std::string texto = textoPublicoDoModelo(mensagem.text());
    if (GtkWidget* w = p.vista->widget())
      gtk_clipboard_set_text(gtk_widget_get_clipboard(w, GDK_SELECTION_CLIPBOARD), texto.c_str(), int(texto.size()));
  } else if (valor == "fixar") {
    auto f = p.chat->fixar(mensagem);
    co_await std::move(f);
  } else if (valor == "encaminhar") {
    auto e = encaminhar(p, mensagem);
    co_await std::move(e);
  } else if (valor == "denunciar") {
    auto d = denunciar(p, mensagem);
    co_await std::move(d);
  } else if (valor == "bloquear") {
    auto b = bloquear(p, mensagem);
    co_await std::move(b);
  } else if (valor == "apagar") {
    auto a = apagar(p, mensagem);
    co_await std::move(a);
  } else if (aoEscolher) {
    aoEscolher(valor);
  }
}

} // namespace acoes_do_compartilhado_detalhe

namespace adc = acoes_do_compartilhado_detalhe;

ChatCompartilhado& chatCompartilhadoDe(AppState& estado) {
  return nucleo(estado).chatCompartilhado ? *nucleo(estado).chatCompartilhado : ChatCompartilhado::instance();
}

std::string textoAcaoCompartilhada(const std::string& texto) {
  struct Linha {
    const char* pt;
    const char* en;
    const char* ja;
    const char* es;
  };
  static constexpr Linha kTabela[] = {
      {"Mensagem indisponível", "Message unavailable", "メッセージを表示できません", "Mensaje no disponible"},
      {"Cancelar resposta", "Cancel reply", "返信をキャンセル", "Cancelar respuesta"},
      {"Nenhuma conversa disponível para encaminhar.", "No conversation is available for forwarding.",
       "転送できる会話がありません。", "No hay conversaciones disponibles para reenviar."},
      {"Mensagem encaminhada.", "Message forwarded.", "メッセージを転送しました。", "Mensaje reenviado."},
      {"Não foi possível concluir esta ação. Tente de novo.", "Could not complete this action. Try again.",
       "操作を完了できませんでした。もう一度お試しください。", "No se pudo completar esta acción. Inténtalo de nuevo."},
  };
  for (const auto& l : kTabela) {
    if (texto != l.pt) continue;
    const std::string& idioma = Idioma::atual();
    if (idioma == "en") return l.en;
    if (idioma == "ja") return l.ja;
    if (idioma == "es") return l.es;
    return l.pt;
  }
  return t(texto);
}

std::vector<SecaoDoMenu<std::string>> secoesDoCompartilhado(const Message& m, const std::string& eu,
                                                            const std::set<std::string>& recursos, bool podeApagar) {
  const auto autor = m.autor();
  const bool sincronizada = autor && !autor->sid().empty();
  const bool minha = m.role == "user" && autor && !eu.empty() && autor->id() == eu;
  const auto& mapa = autor ? autor->mapa() : nlohmann::ordered_json();
  const bool fixada = mapa.is_object() && mapa.contains("fixada") && mapa["fixada"] == true;
  using Item = ItemDoMenu<std::string>;
  std::vector<SecaoDoMenu<std::string>> secoes(3);
  auto& acoes = secoes[0].itens;
  if (sincronizada) acoes.push_back(Item{.rotulo = t("Responder"), .icone = "mail-reply-sender-symbolic", .valor = "responder"});
  acoes.push_back(Item{.rotulo = t("Copiar texto"), .icone = "edit-copy-symbolic", .valor = "copiar"});
  if (minha) acoes.push_back(Item{.rotulo = t("Editar e reenviar"), .icone = "document-edit-symbolic", .valor = "edit"});
  if (sincronizada && m.role == "assistant")
    acoes.push_back(Item{.rotulo = t("Regenerar resposta"), .icone = "view-refresh-symbolic", .valor = "regenerate"});
  if (sincronizada && recursos.count("fixar"))
    acoes.push_back(Item{.rotulo = fixada ? t("Desafixar mensagem") : t("Fixar mensagem"), .icone = "view-pin-symbolic",
                         .valor = "fixar"});
  if (sincronizada && recursos.count("encaminhar"))
    acoes.push_back(Item{.rotulo = t("Encaminhar mensagem"), .icone = "mail-forward-symbolic", .valor = "encaminhar"});
  if (sincronizada)
    for (const char* emoji : {"👍", "\u2764\uFE0F", "😂", "😮", "✅", "🙏"})
      secoes[1].itens.push_back(Item{.rotulo = emoji, .icone = "face-smile-symbolic",
                                     .valor = std::string("reagir:") + emoji,
                                     .chave = std::string("compartilhado-reagir-") + emoji});
  auto& perigo = secoes[2].itens;
  if (sincronizada && !minha && m.role == "user" && !autor->id().empty()) {
    perigo.push_back(Item{.rotulo = t("Denunciar mensagem"), .icone = "dialog-warning-symbolic", .valor = "denunciar",
                          .chave = "compartilhado-denunciar"});
    perigo.push_back(Item{.rotulo = std::string(t("Bloquear")) + " " + autor->nome(), .icone = "action-unavailable-symbolic",
                          .valor = "bloquear", .perigo = true});
  }
  if (podeApagar)
    perigo.push_back(Item{.rotulo = t("Apagar para todos"), .icone = "user-trash-symbolic", .valor = "apagar", .perigo = true});
  std::erase_if(secoes, [](const auto& s) { return s.itens.empty(); });
  return secoes;
}

base::Tarefa<void> executarAcaoCompartilhada(GtkWidget* contexto, std::function<base::Tarefa<void>()> acao) {
  auto vista = std::make_shared<adc::Vista>(contexto);
  bool falhou = false;
  try {
    auto tarefa = acao();
    co_await std::move(tarefa);
  } catch (const std::exception&) {
    falhou = true;
  }
  if (falhou && vista->viva())
    avisarEquipe(vista->widget(), textoAcaoCompartilhada("Não foi possível concluir esta ação. Tente de novo."));
}

base::Tarefa<void> abrirAcoesDoCompartilhado(AppState& estado, GtkWidget* contexto, Message mensagem,
                                             std::function<void(const std::string&)> aoEscolher,
                                             largura::Ponto posicao) {
  ChatCompartilhado& chat = chatCompartilhadoDe(estado);
  adc::Passo p{&chat, adc::idDe(chat), std::make_shared<adc::Vista>(contexto)};
  if (p.conta.empty()) co_return;
  const auto* sala = chat.estadoDe(mensagem.conversationId);
  const std::set<std::string> recursos = sala ? sala->recursos : std::set<std::string>();
  auto menu = menuComSecoes<std::string>(contexto, posicao,
                                         secoesDoCompartilhado(mensagem, p.conta, recursos, chat.podeApagar(mensagem)));
  const auto valor = co_await std::move(menu);
  if (!valor || !p.vale()) co_return;
  auto acao = executarAcaoCompartilhada(contexto, [p, mensagem, v = *valor, aoEscolher] {
    return adc::executar(p, mensagem, v, aoEscolher);
  });
  co_await std::move(acao);
}

std::optional<Message> mensagemCitadaDoCompartilhado(const std::string& sid, const std::vector<Message>& mensagens) {
  if (sid.empty()) return std::nullopt;
  for (const auto& m : mensagens)
    if (const auto a = m.autor(); a && a->sid() == sid) return m;
  return std::nullopt;
}

std::vector<nlohmann::json> destinosDoEncaminhar(const nlohmann::json& caixa, const std::string& salaAtual) {
  std::vector<nlohmann::json> r;
  if (!caixa.is_object() || !caixa.contains("conversas") || !caixa["conversas"].is_array()) return r;
  for (const auto& c : caixa["conversas"]) {
    if (!c.is_object() || !c.contains("id")) continue;
    const std::string id = c["id"].is_string() ? c["id"].get<std::string>() : c["id"].dump();
    if (c.value("tipo", nlohmann::json()) == "ia" || id == salaAtual || c.value("arquivada_sala", false) == true)
      continue;
    r.push_back(c);
  }
  return r;
}

GtkWidget* CitacaoDoCompartilhado(AppState& estado, const std::string& sid, const std::string& conversa) {
  std::vector<Message> daConversa;
  for (const auto& m : nucleo(estado).messages)
    if (m.conversationId == conversa) daConversa.push_back(m);
  const auto citada = mensagemCitadaDoCompartilhado(sid, daConversa);
  std::string autor;
  if (citada) autor = citada->role == "assistant" ? std::string(t("IA da equipe"))
                                                  : citada->autor() ? citada->autor()->nome() : std::string();
  const std::string texto = !citada                   ? textoAcaoCompartilhada("Mensagem indisponível")
                            : citada->text().empty() ? std::string("📎")
                                                      : textoPublicoDoModelo(citada->text());
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(caixa, ("citacao-compartilhada-" + sid).c_str());
  adc::classeDaCitacao(caixa);
  if (!autor.empty()) {
    GtkWidget* a = gtk_label_new(nullptr);
    char* mk = g_markup_printf_escaped("<span size=\"small\" weight=\"semibold\">%s</span>", autor.c_str());
    gtk_label_set_markup(GTK_LABEL(a), mk);
    g_free(mk);
    gtk_widget_set_name(a, "citacao-autor");
    gtk_label_set_xalign(GTK_LABEL(a), 0);
    gtk_label_set_ellipsize(GTK_LABEL(a), PANGO_ELLIPSIZE_END);
    gtk_style_context_add_class(gtk_widget_get_style_context(a), "citacao-autor");
    gtk_box_pack_start(GTK_BOX(caixa), a, FALSE, FALSE, 0);
  }
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, "citacao-texto");
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_lines(GTK_LABEL(l), 2);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  atk_object_set_name(gtk_widget_get_accessible(caixa), (autor.empty() ? texto : autor + ": " + texto).c_str());
  return caixa;
}

GtkWidget* ReacoesDoCompartilhado(AppState& estado, const Message& mensagem) {
  const auto autor = mensagem.autor();
  if (!autor) return nullptr;
  const auto& mapa = autor->mapa();
  if (!mapa.is_object() || !mapa.contains("reacoes") || !mapa["reacoes"].is_object() || mapa["reacoes"].empty())
    return nullptr;
  ChatCompartilhado& chat = chatCompartilhadoDe(estado);
  const std::string eu = adc::idDe(chat);
  GtkWidget* fluxo = gtk_flow_box_new();
  gtk_widget_set_name(fluxo, "compartilhado-reacoes");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fluxo), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(fluxo), 4);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(fluxo), 2);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(fluxo), 12);
  gtk_widget_set_halign(fluxo, GTK_ALIGN_START);
  int n = 0;
  for (const auto& [emoji, quem] : mapa["reacoes"].items()) {
    if (!quem.is_array() || quem.empty()) continue;
    bool minha = false;
    for (const auto& id : quem)
      if (id.is_string() && !eu.empty() && id.get<std::string>() == eu) minha = true;
    GtkWidget* chip = gtk_toggle_button_new_with_label((emoji + " " + std::to_string(quem.size())).c_str());
    gtk_widget_set_name(chip, ("compartilhado-reacao-" + emoji).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), minha);
    gtk_widget_set_margin_top(chip, 3);
    atk_object_set_name(gtk_widget_get_accessible(chip), (emoji + " " + std::to_string(quem.size())).c_str());
    AppState* e = &estado;
    // The chip shows the room's state, not the click: the next sync sets it.
    g_signal_connect_data(chip, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                            auto* dados = static_cast<adc::Reacao*>(d);
                            g_signal_handlers_block_matched(b, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, d);
                            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b)));
                            g_signal_handlers_unblock_matched(b, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, d);
                            ChatCompartilhado* chat = &chatCompartilhadoDe(*dados->estado);
                            Message m = dados->mensagem;
                            std::string emoji = dados->emoji;
                            base::disparar(executarAcaoCompartilhada(GTK_WIDGET(b),
                                                                     [chat, m, emoji] { return chat->reagir(m, emoji); }),
                                           "reagir");
                          }),
                          new adc::Reacao{e, mensagem, emoji},
                          [](gpointer d, GClosure*) {
                            delete static_cast<adc::Reacao*>(d);
                          },
                          GConnectFlags(0));
    gtk_container_add(GTK_CONTAINER(fluxo), chip);
    ++n;
  }
  if (n == 0) {
    gtk_widget_destroy(fluxo);
    return nullptr;
  }
  return fluxo;
}

} // namespace zerezi
