#include "ui/mensagem/message_view.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iterator>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_de_mensagem.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "data/registros/valor_json.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/acoes_do_compartilhado.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/mensagem/cartao_do_plano.hpp"
#include "ui/mensagem/cartoes/cartoes_da_mensagem.hpp"
#include "ui/mensagem/cartoes/miniaturas_da_acao.hpp"
#include "ui/mensagem/corpo/citacoes.hpp"
#include "ui/mensagem/corpo/fichas_de_mencoes.hpp"
#include "ui/mensagem/corpo/texto_assentado.hpp"
#include "ui/mensagem/estado_da_resposta.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/mensagem/falha_da_mensagem.hpp"
#include "ui/mensagem/meta_da_mensagem.hpp"
#include "ui/mensagem/midias/doc_viewer.hpp"
#include "ui/mensagem/midias/imagem_da_resposta.hpp"
#include "ui/mensagem/midias/midias_da_mensagem.hpp"
#include "ui/mensagem/operacoes/menu_da_mensagem.hpp"
#include "ui/mensagem/operacoes/motivo_da_avaliacao.hpp"
#include "ui/mensagem/paineis_recolhiveis.hpp"
#include "ui/mensagem/tique_da_mensagem.hpp"
#include "ui/mensagem/video/videos_da_mensagem.hpp"
#include "ui/pecas/marca_do_provedor.hpp"

namespace zerezi {
namespace {

// Whether the text from a "<" is, or could still become, the opening of the
// private context block the public text leaves out.
bool podeAbrirContextoInterno(std::string_view desde) {
  const std::string abertura = "<" + std::string(kMarcaDeContextoInterno);
  const std::string inicio = base::minusculasAscii(desde.substr(0, abertura.size()));
  return std::string_view(abertura).starts_with(inicio);
}

// The public text of a streaming answer, kept per view: a text that only
// grew by characters that cannot start a block or a control sequence is
// extended without cleaning the whole text again. The same text again (a
// delta of white space the message's text trims away) is no change either.
class TextoPublico {
public:
  const std::string& de(const std::string& bruto) {
    if (!brutoPublico_.empty() && brutoPublico_.size() >= 200 && bruto.size() >= brutoPublico_.size() &&
        bruto.compare(0, brutoPublico_.size(), brutoPublico_) == 0) {
      const std::string_view novo = std::string_view(bruto).substr(brutoPublico_.size());
      bool limpo = true;
      for (std::size_t i = 0; i < novo.size(); ++i) {
        const auto c = static_cast<unsigned char>(novo[i]);
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || c == 0x1B || c == '\r') limpo = false;
        // Only a "<" that could begin the private context's marker needs the
        // whole text cleaned again; code ("std::vector<int>") does not.
        if (c == '<' && podeAbrirContextoInterno(novo.substr(i))) limpo = false;
      }
      // 0x9B as a single byte never occurs in UTF-8 text; its UTF-8 form is a
      // C2 9B pair.
      if (novo.find("\xC2\x9B") != std::string_view::npos) limpo = false;
      if (limpo) {
        publico_.append(novo);
        brutoPublico_.append(novo);
        utf16_ += base::comprimentoUtf16(novo);
        return publico_;
      }
    }
    publico_ = textoPublicoDoModelo(bruto);
    brutoPublico_ = publico_ == bruto ? bruto : std::string();
    utf16_ = base::comprimentoUtf16(publico_);
    return publico_;
  }
  // The public text's length in UTF-16 units, counted as it grows.
  std::size_t utf16() const { return utf16_; }

private:
  std::string brutoPublico_;
  std::string publico_;
  std::size_t utf16_ = 0;
};

enum class Forma { vazia, parada, resumo, internet, avisoCompartilhado, compartilhada, usuario, resposta };

struct Vista {
  AppState* estado = nullptr;
  GtkWidget* raiz = nullptr;
  GtkWidget* conteudo = nullptr; // the column: antes, corpo, depois
  GtkWidget* antes = nullptr;    // rebuilt on a change of shape
  GtkWidget* corpo = nullptr;    // the answer body: never rebuilt while the message is the same
  GtkWidget* depois = nullptr;   // rebuilt on a change of shape
  GtkWidget* sanfona = nullptr;   // the task and edits cards, kept with their state
  GtkWidget* resposta = nullptr;  // the text of a shared chat's answer
  GtkWidget* intercalado = nullptr; // an answer's text and tool groups
  GtkWidget* espaco = nullptr;
  GtkWidget* estadoVivo = nullptr; // the live status, updated in place
  std::string assinatura;
  // A finished private answer: a secondary click on it opens its menu.
  bool menuNoClique = false;
  std::string id;
  std::function<void(const std::string&)> aoAgir;
  std::function<void()> aoParar;
  std::string textoParaCopiar;
  TextoPublico publico;
  // The finished answer its thumbs rate, as it was last drawn.
  std::optional<Message> avaliada;
  // The message as last drawn, for its menu.
  std::optional<Message> mensagem;
  // Expires with the view: work that outlives it shows nothing.
  std::shared_ptr<int> vida = std::make_shared<int>(0);
};

Vista* de(GtkWidget* w) { return static_cast<Vista*>(g_object_get_data(G_OBJECT(w), "message-view")); }

GtkWidget* rotulo(const std::string& texto, const char* classe = nullptr, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (classe) adicionarClasse(l, classe);
  if (nome) gtk_widget_set_name(l, nome);
  return l;
}

// `reserva` names the icon drawn where the theme lacks the first (Adwaita 43
// has no thumbs).
GtkWidget* botaoDeIcone(const char* nome, const char* icone, const std::string& dica,
                        const char* reserva = nullptr) {
  GtkWidget* b = nullptr;
  if (reserva) {
    const char* nomes[] = {icone, reserva, nullptr};
    GIcon* gicon = g_themed_icon_new_from_names(const_cast<char**>(nomes), -1);
    b = gtk_button_new();
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_gicon(gicon, GTK_ICON_SIZE_SMALL_TOOLBAR));
    g_object_unref(gicon);
  } else {
    b = gtk_button_new_from_icon_name(icone, GTK_ICON_SIZE_SMALL_TOOLBAR);
  }
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  gtk_widget_set_name(b, nome);
  gtk_widget_set_tooltip_text(b, dica.c_str());
  if (AtkObject* a = gtk_widget_get_accessible(b)) atk_object_set_name(a, dica.c_str());
  adicionarClasse(b, "acao-da-mensagem");
  return b;
}

void agir(Vista* v, const char* codigo) {
  if (v->aoAgir) v->aoAgir(codigo);
}

void aoClicarCodigo(GtkButton* b, gpointer d) {
  agir(static_cast<Vista*>(d), static_cast<const char*>(g_object_get_data(G_OBJECT(b), "codigo")));
}

GtkWidget* botaoDeAcao(Vista* v, const char* nome, const char* icone, const std::string& dica, const char* codigo) {
  GtkWidget* b = botaoDeIcone(nome, icone, dica);
  g_object_set_data(G_OBJECT(b), "codigo", const_cast<char*>(codigo));
  g_signal_connect(b, "clicked", G_CALLBACK(aoClicarCodigo), v);
  return b;
}

void aoCopiar(GtkButton* b, gpointer d) {
  auto* v = static_cast<Vista*>(d);
  copiarMensagem(GTK_WIDGET(b), v->textoParaCopiar);
}

base::Tarefa<void> avaliarNaVista(AppState& estado, std::weak_ptr<int> vida, GtkWidget* raiz, Message m,
                                  std::string valor, std::string motivo) {
  auto pedido = operacoesDeMensagem(estado).avaliarResposta(std::move(m), std::move(valor), std::move(motivo));
  const bool salvou = co_await std::move(pedido);
  if (!salvou || vida.expired()) co_return;
  esconderAvisos(raiz);
  AvisoNoTopo aviso;
  aviso.texto = t("Avaliação salva. Obrigado por ajudar a melhorar.");
  aviso.duracao = std::chrono::seconds(2);
  avisarNoTopo(raiz, std::move(aviso));
}

// The highlighted thumb again changes nothing; the thumb down asks why first.
void avaliar(Vista* v, bool gostei) {
  if (!v->avaliada) return;
  const std::string valor = gostei ? "up" : "down";
  if (v->avaliada->avaliacaoResposta() == valor) return;
  AppState* estado = v->estado;
  std::weak_ptr<int> vida = v->vida;
  GtkWidget* raiz = v->raiz;
  Message m = *v->avaliada;
  if (gostei) {
    base::disparar(avaliarNaVista(*estado, vida, raiz, std::move(m), valor, ""), "avaliar a resposta");
    return;
  }
  const std::int64_t conta = nucleo(*estado).store.geracaoDaConta();
  pedirMotivoDaAvaliacao(raiz, [estado, vida, raiz, m, conta](std::string motivo) {
    if (vida.expired() || nucleo(*estado).store.geracaoDaConta() != conta) return;
    base::disparar(avaliarNaVista(*estado, vida, raiz, m, "down", std::move(motivo)), "avaliar a resposta");
  });
}

bool temSalaDe(const AppState& estado, const Message& m);

// The menu at `x`, `y` of `ancora`, or under it with negative coordinates.
// A conversation shared with a team has the room's own menu, never this one.
void abrirMenu(Vista* v, GtkWidget* ancora, bool doUsuario, double x = -1, double y = -1) {
  if (!v->mensagem) return;
  if (temSalaDe(*v->estado, *v->mensagem)) {
    GtkWidget* topo = gtk_widget_get_toplevel(ancora);
    if (!gtk_widget_get_mapped(ancora) || !GTK_IS_WINDOW(topo)) return;
    int px = 0, py = 0;
    if (x >= 0 && y >= 0) {
      px = int(x);
      py = int(y);
    } else {
      py = gtk_widget_get_allocated_height(ancora);
    }
    gtk_widget_translate_coordinates(ancora, topo, px, py, &px, &py);
    base::disparar(abrirAcoesDoCompartilhado(*v->estado, v->raiz, *v->mensagem, v->aoAgir, {double(px), double(py)}),
                   "ações da mensagem compartilhada");
    return;
  }
  AlvoDoMenu alvo{v->estado, v->raiz, v->vida, v->aoAgir, v->textoParaCopiar};
  abrirMenuDaMensagem(std::move(alvo), *v->mensagem, ancora, x, y, doUsuario);
}

const Conversation* conversaDa(AppState& e, const Message& m) {
  if (nucleo(e).current && nucleo(e).current->id() == m.conversationId) return &*nucleo(e).current;
  for (const auto& c : listaDeConversas(e).conversations)
    if (c.id() == m.conversationId) return &c;
  return nullptr;
}

// The author a shared chat gave the message; a message of a room without
// one gets an empty author when it is the person's or the assistant's.
std::optional<AutorDaMensagem> autorDa(const Message& m, bool temSala) {
  auto a = m.autor();
  if (!a && temSala && (m.role == "user" || m.role == "assistant")) a.emplace(ValorJson());
  return a;
}

bool temSalaDe(const AppState& estado, const Message& m) {
  const ChatCompartilhado& c =
      nucleo(estado).chatCompartilhado ? *nucleo(estado).chatCompartilhado : ChatCompartilhado::instance();
  return c.salaDe(m.conversationId).has_value();
}

Forma formaDe(const Message& m, const std::string& publico, bool temSala) {
  if (m.role == "assistant" && m.status == "completed" && m.execucao && m.execucao->etapa == "aguardando_continuacao")
    return Forma::parada;
  if (m.role == "summary") return Forma::resumo;
  if (m.role == "system" && m.status == "blocked" && m.error &&
      (*m.error == "internet_desligada" || *m.error == "internet_indisponivel"))
    return Forma::internet;
  const auto autor = autorDa(m, temSala);
  if (m.role == "system" && autor && autor->aviso()) return Forma::avisoCompartilhado;
  if (autor && (!autor->sid().empty() || temSala) && (m.role == "user" || m.role == "assistant"))
    return Forma::compartilhada;
  if (m.role != "user") return Forma::resposta;
  bool outros = !m.images().empty();
  for (const auto& p : m.parts)
    if (p.type() == "doc" || p.type() == "media_deleted" || p.type() == "mencao") outros = true;
  if (base::aparar(publico).empty() && !outros) return Forma::vazia;
  return Forma::usuario;
}

// `aoVivo`: the answer is still streaming; `semTexto`: it shows no public text.
struct EstadoDoTexto {
  bool aoVivo = false;
  bool semTexto = false;
};

// Everything the children show except the answer text, so a streamed
// delta does not rebuild them.
std::string assinaturaDe(const Message& m, const EntradasDaMensagem& e, Forma f, EstadoDoTexto texto,
                         const AppState& estado) {
  const auto [aoVivo, semTexto] = texto;
  std::string s;
  auto mais = [&](const std::string& x) {
    s += x;
    s += '\x1F';
  };
  mais(std::to_string(int(f)));
  mais(m.role);
  mais(m.status);
  mais(m.model);
  mais(m.error.value_or("\x01"));
  mais(aoVivo ? "vivo" : "final");
  // While live the body is always there (empty it is a 1 px box), so the
  // first characters of an answer do not rebuild the view.
  if (!aoVivo) mais(semTexto ? "sem" : "com");
  mais(e.continuaResposta ? "c" : "-");
  mais(e.fechaResposta ? "f" : "-");
  mais(e.aoParar ? "p" : "-");
  mais(e.densidade);
  mais(e.estiloDosLinks);
  mais(std::to_string(m.images().size()));
  mais(std::to_string(m.parts.size()));
  mais(m.reasoning.empty() ? "" : "r");
  mais(nucleo(estado).store.showReasoning() ? "R" : "");
  mais(sincronizacaoDaConta(estado).souAdmin() ? "a" : "");
  if (!aoVivo) {
    mais(m.reasoning);
    mais(m.avaliacaoResposta());
    mais(std::to_string(m.createdAt));
    mais(std::to_string(m.updatedAt));
    mais(m.duracaoMs ? std::to_string(*m.duracaoMs) : "");
    mais(m.tokensIn ? std::to_string(*m.tokensIn) : "");
    mais(m.tokensOut ? std::to_string(*m.tokensOut) : "");
  }
  if (f == Forma::usuario || f == Forma::avisoCompartilhado) mais(std::to_string(std::hash<std::string>{}(m.text())));
  if (f == Forma::compartilhada) {
    if (auto a = m.autor()) mais(a->mapa().dump());
    if (m.role == "user") mais(std::to_string(std::hash<std::string>{}(m.text())));
    mais(m.text().empty() ? "vazia" : "");
  }
  if (f == Forma::resumo) mais(m.text());
  return s;
}

void limparCaixaDaVista(GtkWidget* caixa) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
  for (GList* f = filhos; f; f = f->next) gtk_widget_destroy(GTK_WIDGET(f->data));
  g_list_free(filhos);
}

GtkWidget* cartaoDeInternet(Vista* v, bool indisponivel) {
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(col, "bloqueio-de-internet");
  GtkWidget* cab = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(cab), gtk_image_new_from_icon_name("starred-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  GtkWidget* nome = rotulo("Zerezi", "modelo");
  gtk_box_pack_start(GTK_BOX(cab), nome, FALSE, FALSE, 0);
  adicionarClasse(cab, "cabecalho-da-resposta");
  gtk_box_pack_start(GTK_BOX(col), cab, FALSE, FALSE, 0);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  adicionarClasse(caixa, "cartao-internet");
  GtkWidget* titulo = rotulo(indisponivel ? t("Este provedor não está configurado para pesquisar na internet.")
                                          : t("A pesquisa na internet não está liberada nesta conversa."),
                             "titulo");
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  GtkWidget* corpo = rotulo(indisponivel ? t("Habilite essa capacidade nas configurações para continuar.")
                                         : t("Se você quiser, ative aqui e eu continuo esta pesquisa para você."),
                            "corpo");
  gtk_label_set_line_wrap(GTK_LABEL(corpo), TRUE);
  GtkWidget* b = gtk_button_new_with_label(indisponivel ? t("Configurar") : t("Ativar e pesquisar"));
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(
                                          indisponivel ? "preferences-system-symbolic" : "web-browser-symbolic",
                                          GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  gtk_widget_set_halign(b, GTK_ALIGN_START);
  gtk_widget_set_name(b, "botao-internet");
  g_object_set_data(G_OBJECT(b), "codigo", const_cast<char*>(indisponivel ? "configurar_internet" : "ativar_internet"));
  g_signal_connect(b, "clicked", G_CALLBACK(aoClicarCodigo), v);
  gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), corpo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col), caixa, FALSE, FALSE, 0);
  return col;
}

void imagens(AppState& estado, GtkBox* col, const Message& m, bool minha) {
  if (GtkWidget* faixa = ImagensDaMensagem(estado, m.images(), minha, &m)) gtk_box_pack_start(col, faixa, FALSE, FALSE, 0);
  const auto excluidas = std::count_if(m.parts.begin(), m.parts.end(), [](const ContentPart& p) { return p.type() == "media_deleted"; });
  if (excluidas > 0) gtk_box_pack_start(col, MidiasExcluidas(static_cast<int>(excluidas), minha), FALSE, FALSE, 0);
}

// `estado` given: the prose blocks of an answer of a known conversation can
// be edited. The save is there while the answer streams too, so its settled
// pieces are not drawn again when it ends; the state refuses it until then.
EntradasDaResposta entradasDaResposta(const Message& m, const EntradasDaMensagem& e, const std::string& publico,
                                      bool aoVivo, AppState* estado = nullptr) {
  EntradasDaResposta r;
  if (estado && m.role == "assistant" && conversaDa(*estado, m)) {
    r.aoSalvarTextoEditavel = [estado, conversa = m.conversationId, id = m.id()](std::string antes, std::string novo,
                                                                                 int i) {
      return operacoesDeMensagem(*estado).editarBlocoDeTextoDaMensagem(std::move(antes), conversa, id, std::move(novo),
                                                                       i);
    };
  }
  r.texto = publico;
  r.transmitindo = aoVivo;
  r.conversaId = m.conversationId;
  r.identidade = m.id() + ":resposta";
  r.fontes = m.sources;
  r.compacto = e.densidade == "compact";
  r.linksComoEtiqueta = e.estiloDosLinks == "tag";
  r.aoAgir = e.aoAgir;
  if (GtkSettings* s = gtk_settings_get_default()) {
    gboolean escuro = FALSE;
    g_object_get(s, "gtk-application-prefer-dark-theme", &escuro, nullptr);
    r.escuro = escuro;
  }
  return r;
}

EntradasDoEstado entradasDoEstado(AppState& estado, const Message& m, const std::string& publico) {
  EntradasDoEstado s;
  s.semTexto = publico.empty();
  s.comRaciocinio = !base::aparar(m.reasoning).empty();
  s.buscando = !m.sources.empty() && publico.empty();
  s.forja = publico.empty() ? forjaDoRaciocinio(m.reasoning) : ForjaNaResposta::nada;
  s.passo = passoVivoDoRaciocinio(m.reasoning);
  if (!m.geracaoEmCurso) {
    const Conversation* c = conversaDa(estado, m);
    if (const ProviderProfile* p = provedoresEMotores(estado).provedorDaConversa(c))
      s.daCasa = projetosRemotos(estado).ehDaCasa(*p);
  }
  return s;
}

void construirResposta(Vista* v, const Message& m, const EntradasDaMensagem& e, const std::string& publico,
                       bool aoVivo) {
  AppState& estado = *v->estado;
  GtkBox* col = GTK_BOX(v->antes);
  gtk_widget_set_halign(v->conteudo, GTK_ALIGN_FILL);
  gtk_widget_set_margin_start(v->conteudo, 12);
  gtk_widget_set_margin_end(v->conteudo, 12);
  gtk_widget_set_margin_top(v->conteudo, e.continuaResposta ? 2 : 8);
  gtk_widget_set_margin_bottom(v->conteudo, e.fechaResposta ? 8 : 2);
  if (!e.continuaResposta) {
    GtkWidget* cab = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(cab, "cabecalho-da-resposta");
    adicionarClasse(cab, "cabecalho-da-resposta");
    const Conversation* c = conversaDa(estado, m);
    const ProviderProfile* perfil = nullptr;
    if (c && !c->providerId.empty())
      for (const auto& p : provedoresEMotores(estado).providers)
        if (p.id() == c->providerId) {
          perfil = &p;
          break;
        }
    gtk_box_pack_start(GTK_BOX(cab), MarcaDoProvedor(m.model, perfil, 18), FALSE, FALSE, 0);
    GtkWidget* modelo =
        rotulo(m.model.empty() ? std::string(t("Assistente")) : motorDeTurnos(estado).rotuloDoModelo(m.model), "modelo",
               "modelo-da-mensagem");
    gtk_label_set_ellipsize(GTK_LABEL(modelo), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(cab), modelo, FALSE, FALSE, 0);
    if (aoVivo) {
      GtkWidget* s = gtk_spinner_new();
      gtk_widget_set_name(s, "resposta-em-andamento");
      gtk_widget_set_size_request(s, 13, 13);
      gtk_spinner_start(GTK_SPINNER(s));
      gtk_box_pack_start(GTK_BOX(cab), s, FALSE, FALSE, 0);
    }
    gtk_widget_set_margin_bottom(cab, 8);
    gtk_box_pack_start(col, cab, FALSE, FALSE, 0);
  }
  if (aoVivo) {
    v->estadoVivo = EstadoDaResposta(entradasDoEstado(estado, m, publico));
    gtk_box_pack_start(col, v->estadoVivo, FALSE, FALSE, 0);
  }
  if (!base::aparar(m.reasoning).empty() && nucleo(estado).store.showReasoning() && !aoVivo) {
    gtk_box_pack_start(col, PainelDoRaciocinio(base::aparar(m.reasoning)), FALSE, FALSE, 0);
  }
  imagens(*v->estado, col, m, false);
  videosDaMensagem(col, estado, m);
  if (aoVivo || !publico.empty() || !m.acoes.empty() || !e.ferramentasEmCurso.empty()) {
    // Filled by atualizarCorpo on every update.
    if (!v->espaco) {
      v->espaco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      gtk_widget_set_name(v->espaco, ("conteudo-" + m.id()).c_str());
      v->intercalado = CorpoIntercalado(nucleo(estado).store);
      gtk_box_pack_start(GTK_BOX(v->espaco), v->intercalado, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(v->corpo), v->espaco, FALSE, FALSE, 0);
    }
  } else {
    limparCaixaDaVista(v->corpo);
    v->espaco = v->intercalado = nullptr;
  }
  col = GTK_BOX(v->depois);
  std::vector<ContentPart> prontos;
  std::copy_if(m.parts.begin(), m.parts.end(), std::back_inserter(prontos), [](const ContentPart& p) { return p.type() == "arquivo_remoto"; });
  if (GtkWidget* a = ArquivosProntos(estado, prontos)) gtk_box_pack_start(col, a, FALSE, FALSE, 0);
  if (!aoVivo && !m.sources.empty() && e.mostrarCartoesDeFontes)
    gtk_box_pack_start(col, FontesDaResposta(m.sources, e.tamanhoDosCartoesDeFontes != "medium"), FALSE, FALSE, 0);
  if (m.status == "cancelled") gtk_box_pack_start(col, rotulo(t("Interrompido por você."), "interrompido", "interrompido"), FALSE, FALSE, 0);
  if (m.status == "failed") gtk_box_pack_start(col, CartaoDeFalha(estado, m), FALSE, FALSE, 0);
  if (aoVivo && e.aoParar) {
    GtkWidget* parar = botaoDeIcone("parar-resposta", "media-playback-stop-symbolic", t("Interromper"));
    adicionarClasse(parar, "parar-resposta");
    gtk_widget_set_halign(parar, GTK_ALIGN_START);
    g_signal_connect(parar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       if (auto* v = static_cast<Vista*>(d); v->aoParar) v->aoParar();
                     }),
                     v);
    gtk_box_pack_start(col, parar, FALSE, FALSE, 0);
  }
  if (!aoVivo && e.fechaResposta) {
    GtkWidget* acoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
    gtk_widget_set_name(acoes, "acoes-da-mensagem");
    GtkWidget* copiar = botaoDeIcone("copiar-mensagem", "edit-copy-symbolic", t("Copiar"));
    g_signal_connect(copiar, "clicked", G_CALLBACK(aoCopiar), v);
    gtk_box_pack_start(GTK_BOX(acoes), copiar, FALSE, FALSE, 0);
    if (m.status == "completed") {
      const std::string nota = m.avaliacaoResposta();
      GtkWidget* gostei = botaoDeIcone("gostei", "thumbs-up-symbolic", t("Gostei"), "face-smile-symbolic");
      GtkWidget* naoGostei = botaoDeIcone("nao-gostei", "thumbs-down-symbolic", t("Não gostei"), "face-sad-symbolic");
      if (nota == "up") adicionarClasse(gostei, "ativo");
      if (nota == "down") adicionarClasse(naoGostei, "ativo");
      v->avaliada = m;
      g_signal_connect(gostei, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { avaliar(static_cast<Vista*>(d), true); }), v);
      g_signal_connect(naoGostei, "clicked",
                       G_CALLBACK(+[](GtkButton*, gpointer d) { avaliar(static_cast<Vista*>(d), false); }), v);
      gtk_box_pack_start(GTK_BOX(acoes), gostei, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(acoes), naoGostei, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(acoes), botaoDeAcao(v, "regenerar", "view-refresh-symbolic", t("Regenerar"), "regenerate"),
                       FALSE, FALSE, 0);
    GtkWidget* mais = botaoDeIcone("mais-da-mensagem", "view-more-symbolic", t("Mais"));
    g_signal_connect(mais, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       abrirMenu(static_cast<Vista*>(d), GTK_WIDGET(b), false);
                     }),
                     v);
    gtk_box_pack_start(GTK_BOX(acoes), mais, FALSE, FALSE, 0);
    GtkWidget* meta = rotulo(textoMetaDaResposta(m), "meta-da-mensagem", "meta-da-mensagem");
    gtk_box_pack_start(GTK_BOX(acoes), meta, FALSE, FALSE, 4);
    gtk_box_pack_start(col, acoes, FALSE, FALSE, 0);
  }
}

// The message's documents as chips; each opens in the app's own viewer.
void documentos(GtkBox* col, const Message& m, GtkAlign lado) {
  const auto docs = m.docs();
  if (docs.empty()) return;
  GtkWidget* fichas = gtk_flow_box_new();
  gtk_widget_set_name(fichas, "documentos-da-mensagem");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fichas), GTK_SELECTION_NONE);
  gtk_widget_set_halign(fichas, lado);
  for (const auto& d : docs)
    gtk_container_add(GTK_CONTAINER(fichas), FichaDoc(d));
  gtk_box_pack_start(col, fichas, FALSE, FALSE, 0);
}

void construirUsuario(Vista* v, const Message& m, const std::string& publico) {
  GtkBox* col = GTK_BOX(v->antes);
  gtk_widget_set_halign(v->conteudo, GTK_ALIGN_END);
  gtk_widget_set_margin_start(v->conteudo, 40);
  gtk_widget_set_margin_end(v->conteudo, 12);
  gtk_widget_set_margin_top(v->conteudo, 8);
  gtk_widget_set_margin_bottom(v->conteudo, 8);
  imagens(*v->estado, col, m, true);
  documentos(col, m, GTK_ALIGN_END);
  if (!publico.empty()) {
    GtkWidget* bolha = gtk_label_new(publico.c_str());
    gtk_widget_set_name(bolha, "bolha-do-usuario");
    adicionarClasse(bolha, "bolha-do-usuario");
    gtk_label_set_xalign(GTK_LABEL(bolha), 0);
    gtk_label_set_line_wrap(GTK_LABEL(bolha), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(bolha), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(bolha), 60);
    gtk_label_set_selectable(GTK_LABEL(bolha), TRUE);
    gtk_widget_set_halign(bolha, GTK_ALIGN_END);
    if (!m.naFila()) {
      // A long press opens the menu where the finger is, as a secondary click does.
      GtkGesture* toque = gtk_gesture_long_press_new(bolha);
      gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(toque), GTK_PHASE_CAPTURE);
      g_object_set_data_full(G_OBJECT(bolha), "toque-longo", toque, g_object_unref);
      g_signal_connect(toque, "pressed", G_CALLBACK(+[](GtkGestureLongPress* g, double x, double y, gpointer d) {
                         abrirMenu(static_cast<Vista*>(d),
                                   gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g)), true, x, y);
                       }),
                       v);
      g_signal_connect(bolha, "button-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventButton* ev, gpointer d) -> gboolean {
                         if (ev->button != 3) return FALSE;
                         abrirMenu(static_cast<Vista*>(d), w, true, ev->x, ev->y);
                         return TRUE;
                       }),
                       v);
    }
    gtk_box_pack_start(col, bolha, FALSE, FALSE, 0);
  }
  if (GtkWidget* mencoes = FichasDeMencoesDaMensagem(m.parts)) {
    gtk_widget_set_halign(mencoes, GTK_ALIGN_END);
    gtk_box_pack_start(col, mencoes, FALSE, FALSE, 0);
  }
  GtkWidget* acoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_widget_set_name(acoes, "acoes-da-mensagem");
  gtk_widget_set_halign(acoes, GTK_ALIGN_END);
  GtkWidget* copiar = botaoDeIcone("copiar-mensagem", "edit-copy-symbolic", t("Copiar"));
  g_signal_connect(copiar, "clicked", G_CALLBACK(aoCopiar), v);
  gtk_box_pack_start(GTK_BOX(acoes), copiar, FALSE, FALSE, 0);
  if (!m.naFila()) {
    gtk_box_pack_start(GTK_BOX(acoes), botaoDeAcao(v, "editar-mensagem", "document-edit-symbolic", t("Editar e reenviar"), "edit"),
                       FALSE, FALSE, 0);
    GtkWidget* mais = botaoDeIcone("mais-da-mensagem", "view-more-symbolic", t("Mais"));
    g_signal_connect(mais, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       abrirMenu(static_cast<Vista*>(d), GTK_WIDGET(b), true);
                     }),
                     v);
    gtk_box_pack_start(GTK_BOX(acoes), mais, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(acoes), rotulo(horaDaMensagem(m.createdAt), "hora-da-mensagem", "hora-da-mensagem"), FALSE,
                     FALSE, 4);
  gtk_box_pack_start(col, acoes, FALSE, FALSE, 0);
}

GtkWidget* textoSimples(const std::string& texto, const char* nome) {
  GtkWidget* l = rotulo(texto, nullptr, nome);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 60);
  gtk_label_set_selectable(GTK_LABEL(l), TRUE);
  return l;
}

// A message of a chat shared with a team: the bubble of its author.
void construirCompartilhada(Vista* v, const Message& m, const EntradasDaMensagem& e, const std::string& publico) {
  AppState& estado = *v->estado;
  const AutorDaMensagem autor = *autorDa(m, true);
  const bool daIa = m.role == "assistant";
  const std::string minhaConta =
      sincronizacaoDaConta(estado).conta ? sincronizacaoDaConta(estado).conta->id : std::string();
  const bool minha = !daIa && autor.id() == minhaConta;
  const auto& mapa = autor.mapa();
  auto verdade = [&](const char* chave) { return mapa.is_object() && mapa.contains(chave) && mapa[chave] == true; };

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, ("mensagem-de-" + (daIa ? std::string("ia") : autor.id())).c_str());
  // The team AI's answer takes the width an answer has, not a bubble's.
  gtk_widget_set_halign(linha, minha ? GTK_ALIGN_END : daIa ? GTK_ALIGN_FILL : GTK_ALIGN_START);
  gtk_widget_set_margin_start(v->conteudo, 12);
  gtk_widget_set_margin_end(v->conteudo, 12);
  gtk_widget_set_margin_top(v->conteudo, e.iniciaBloco ? 8 : 2);
  if (!minha) {
    // The team AI has no initial of its own: its mark stands on its colour.
    GtkWidget* foto =
        daIa ? FotoDaPessoa(OpcoesDaFoto{.nome = "IA", .semente = "ia", .tamanho = 28, .icone = "starred-symbolic"})
             : FotoDaPessoa(autor.nome(), autor.foto(), autor.id(), 28);
    if (!e.iniciaBloco) gtk_widget_set_opacity(foto, 0);
    gtk_box_pack_start(GTK_BOX(linha), foto, FALSE, FALSE, 0);
  }
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  if (!minha && e.iniciaBloco) {
    const std::string nome = daIa ? std::string(t("IA da equipe")) : autor.nome().empty() ? std::string(t("Alguém")) : autor.nome();
    gtk_box_pack_start(GTK_BOX(col), rotulo(nome, "modelo", "autor-da-mensagem"), FALSE, FALSE, 0);
  }
  if (verdade("fixada")) gtk_box_pack_start(GTK_BOX(col), rotulo("📌 " + std::string(t("Mensagem fixada")), "dim-label"), FALSE, FALSE, 0);
  if (mapa.is_object() && mapa.contains("responde_a") && mapa["responde_a"].is_string() &&
      !mapa["responde_a"].get<std::string>().empty())
    gtk_box_pack_start(GTK_BOX(col), CitacaoDoCompartilhado(estado, mapa["responde_a"].get<std::string>(), m.conversationId),
                       FALSE, FALSE, 0);
  if (verdade("encaminhada")) gtk_box_pack_start(GTK_BOX(col), rotulo(t("Encaminhada"), "interrompido"), FALSE, FALSE, 0);
  imagens(*v->estado, GTK_BOX(col), m, minha);
  // Another member's file shows too: it opens in the viewer, and outside
  // only through the opener that refuses programs.
  documentos(GTK_BOX(col), m, minha ? GTK_ALIGN_END : GTK_ALIGN_START);
  const bool transmitindo = daIa && e.transmitindo;
  if (transmitindo && m.text().empty()) {
    gtk_box_pack_start(GTK_BOX(col), rotulo("• • •", "dim-label", "pontos-da-conversa"), FALSE, FALSE, 0);
  } else if (daIa) {
    v->resposta = RespostaTransmitida(entradasDaResposta(m, e, publico, respostaEstaVisualmenteEmStreaming(m, e.transmitindo)));
    gtk_box_pack_start(GTK_BOX(col), v->resposta, FALSE, FALSE, 0);
    // What the answering member's tools made, as the room shares it.
    for (const auto& acao : m.acoes)
      if (GtkWidget* midias = MiniaturasDaAcao(acao.midias(), acao.rotulo()))
        gtk_box_pack_start(GTK_BOX(col), midias, FALSE, FALSE, 0);
  } else {
    GtkWidget* bolha = textoSimples(publico, "texto-da-conversa");
    if (minha) adicionarClasse(bolha, "bolha-do-usuario");
    gtk_box_pack_start(GTK_BOX(col), bolha, FALSE, FALSE, 0);
  }
  if (transmitindo && e.aoParar) {
    GtkWidget* parar = gtk_button_new_with_label(t("Parar"));
    gtk_button_set_image(GTK_BUTTON(parar), gtk_image_new_from_icon_name("media-playback-stop-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_relief(GTK_BUTTON(parar), GTK_RELIEF_NONE);
    gtk_widget_set_name(parar, "parar-resposta");
    gtk_widget_set_halign(parar, GTK_ALIGN_START);
    g_signal_connect(parar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       if (auto* v = static_cast<Vista*>(d); v->aoParar) v->aoParar();
                     }),
                     v);
    gtk_box_pack_start(GTK_BOX(col), parar, FALSE, FALSE, 0);
  }
  if (m.error && !m.error->empty()) {
    GtkWidget* f = gtk_label_new(nullptr);
    char* mk = g_markup_printf_escaped("<span foreground=\"#b3261e\">%s</span>", t("Falhou. Mande de novo."));
    gtk_label_set_markup(GTK_LABEL(f), mk);
    g_free(mk);
    gtk_widget_set_name(f, "falha-compartilhada");
    gtk_widget_set_halign(f, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(col), f, FALSE, FALSE, 0);
  }
  if (GtkWidget* reacoes = ReacoesDoCompartilhado(estado, m)) {
    if (minha) gtk_widget_set_halign(reacoes, GTK_ALIGN_END);
    gtk_box_pack_start(GTK_BOX(col), reacoes, FALSE, FALSE, 0);
  }
  GtkWidget* hora = rotulo(horaDaMensagem(m.createdAt), "hora-da-mensagem", "hora-da-mensagem");
  if (minha) gtk_widget_set_halign(hora, GTK_ALIGN_END);
  // One's own message carries its receipt tick after the time.
  if (const auto& tique = tiqueDaMensagemCompartilhada(); minha && tique)
    if (GtkWidget* marca = tique(m)) {
      GtkWidget* pe = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
      gtk_widget_set_halign(pe, GTK_ALIGN_END);
      gtk_box_pack_start(GTK_BOX(pe), hora, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(pe), marca, FALSE, FALSE, 0);
      hora = pe;
    }
  gtk_box_pack_start(GTK_BOX(col), hora, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), col, TRUE, TRUE, 0);
  // The room's actions: a secondary click or a long press where it happened,
  // or the "Mais" button under the message.
  GtkWidget* fundo = gtk_event_box_new();
  gtk_widget_set_name(fundo, "mensagem-compartilhada");
  gtk_container_add(GTK_CONTAINER(fundo), linha);
  if (!m.naFila() || minha) {
    GtkGesture* toque = gtk_gesture_long_press_new(fundo);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(toque), GTK_PHASE_CAPTURE);
    g_object_set_data_full(G_OBJECT(fundo), "toque-longo", toque, g_object_unref);
    g_signal_connect(toque, "pressed", G_CALLBACK(+[](GtkGestureLongPress* g, double x, double y, gpointer d) {
                       abrirMenu(static_cast<Vista*>(d), gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g)), true,
                                 x, y);
                     }),
                     v);
    g_signal_connect(fundo, "button-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventButton* ev, gpointer d) -> gboolean {
                       if (ev->button != 3) return FALSE;
                       abrirMenu(static_cast<Vista*>(d), w, true, ev->x, ev->y);
                       return TRUE;
                     }),
                     v);
    GtkWidget* mais = botaoDeIcone("mais-da-mensagem", "view-more-symbolic", t("Mais"));
    gtk_widget_set_halign(mais, minha ? GTK_ALIGN_END : GTK_ALIGN_START);
    g_signal_connect(mais, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       abrirMenu(static_cast<Vista*>(d), GTK_WIDGET(b), true);
                     }),
                     v);
    gtk_box_pack_start(GTK_BOX(col), mais, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(v->antes), fundo, FALSE, FALSE, 0);
}

void construirVista(Vista* v, const Message& m, const EntradasDaMensagem& e, Forma f, const std::string& publico,
                    bool aoVivo) {
  limparCaixaDaVista(v->antes);
  limparCaixaDaVista(v->depois);
  v->estadoVivo = nullptr;
  v->resposta = nullptr; // it lived in the bubble just cleared
  if (f != Forma::resposta) {
    limparCaixaDaVista(v->corpo);
    v->espaco = v->intercalado = nullptr;
  }
  gtk_widget_set_margin_start(v->conteudo, 0);
  gtk_widget_set_margin_end(v->conteudo, 0);
  gtk_widget_set_margin_top(v->conteudo, 0);
  gtk_widget_set_margin_bottom(v->conteudo, 0);
  gtk_widget_set_halign(v->conteudo, GTK_ALIGN_FILL);
  GtkBox* col = GTK_BOX(v->antes);
  switch (f) {
  case Forma::vazia:
    break;
  case Forma::parada: {
    gtk_widget_set_margin_start(v->conteudo, 12);
    GtkWidget* l = rotulo(t("O modelo parou sem executar. Toque em Continuar para tentar novamente."), nullptr,
                          "aviso-de-parada");
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_box_pack_start(col, l, FALSE, FALSE, 0);
    GtkWidget* b = gtk_button_new_with_label(t("Continuar"));
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name("media-playback-start-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_widget_set_halign(b, GTK_ALIGN_START);
    gtk_widget_set_name(b, "continuar-sem-acao");
    g_object_set_data(G_OBJECT(b), "codigo", const_cast<char*>("continuar_sem_acao"));
    g_signal_connect(b, "clicked", G_CALLBACK(aoClicarCodigo), v);
    gtk_box_pack_start(col, b, FALSE, FALSE, 0);
    break;
  }
  case Forma::resumo:
    gtk_box_pack_start(col, PainelDoResumo(m.text()), FALSE, FALSE, 0);
    break;
  case Forma::internet:
    gtk_widget_set_margin_start(v->conteudo, 12);
    gtk_widget_set_margin_end(v->conteudo, 12);
    gtk_box_pack_start(col, cartaoDeInternet(v, *m.error == "internet_indisponivel"), FALSE, FALSE, 0);
    break;
  case Forma::avisoCompartilhado:
    if (!base::aparar(m.text()).empty()) {
      GtkWidget* aviso = rotulo(m.text(), "aviso-compartilhado", "aviso-compartilhado");
      gtk_label_set_justify(GTK_LABEL(aviso), GTK_JUSTIFY_CENTER);
      gtk_label_set_line_wrap(GTK_LABEL(aviso), TRUE);
      gtk_widget_set_halign(aviso, GTK_ALIGN_CENTER);
      gtk_widget_set_margin_top(aviso, 6);
      gtk_widget_set_margin_bottom(aviso, 6);
      gtk_box_pack_start(col, aviso, FALSE, FALSE, 0);
    }
    break;
  case Forma::compartilhada:
    construirCompartilhada(v, m, e, publico);
    break;
  case Forma::usuario:
    construirUsuario(v, m, publico);
    break;
  case Forma::resposta:
    construirResposta(v, m, e, publico, aoVivo);
    if (GtkWidget* plano = aoVivo ? nullptr : CartaoPlanoDoTurno(*v->estado, m))
      gtk_box_pack_start(GTK_BOX(v->depois), plano, FALSE, FALSE, 0);
    break;
  }
  // The body shows itself; a show of the whole tree would walk every piece.
  gtk_widget_show_all(v->antes);
  gtk_widget_show_all(v->depois);
  for (GtkWidget* w : {v->conteudo, v->corpo}) gtk_widget_show(w);
  if (v->espaco) gtk_widget_show(v->espaco);
}

EntradasDosCartoes entradasDosCartoes(Vista* v, const Message& m, const EntradasDaMensagem& e, bool aoVivo) {
  EntradasDosCartoes c;
  c.mensagem = &m;
  c.estado = v->estado;
  c.transmitindo = aoVivo;
  // The length of v->publico, the text the body shows.
  c.tamanhoDoTexto = static_cast<std::int64_t>(v->publico.utf16());
  if (aoVivo) {
    for (const auto& chamada : e.ferramentasEmCurso) c.emCurso.emplace_back(chamada.aposTexto, chamada.rotulo);
    c.escrevendo = e.escrevendoAgora;
    if (c.emCurso.empty() && motorDeTurnos(*v->estado).mensagemEmStreamingDe(m.conversationId) == m.id()) {
      c.emCurso = motorDeTurnos(*v->estado).ferramentasIntercaladasDe(m.conversationId);
      c.escrevendo = motorDeTurnos(*v->estado).escrevendoAgoraDe(m.conversationId);
    }
  }
  return c;
}

// The answer's text cut at its tool groups, and under it the task and edits cards.
void atualizarCorpoECartoes(Vista* v, const Message& m, const EntradasDaMensagem& e, Forma f,
                            const std::string& publico, bool aoVivo) {
  if (f != Forma::resposta || m.role != "assistant") {
    gtk_widget_hide(v->sanfona);
    return;
  }
  const EntradasDosCartoes c = entradasDosCartoes(v, m, e, aoVivo);
  if (v->intercalado)
    atualizarCorpoIntercalado(v->intercalado, c, entradasDaResposta(m, e, {}, aoVivo, v->estado), publico);
  atualizarSanfonaDeAcoes(v->sanfona, c);
}

} // namespace

GtkWidget* MessageView(AppState& estado, const EntradasDaMensagem& entradas) {
  instalarEstiloDaMensagem();
  auto* v = new Vista;
  v->estado = &estado;
  v->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(v->raiz, "message_view");
  v->conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(v->conteudo, "mensagem");
  v->antes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  v->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  v->depois = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  v->sanfona = SanfonaDeAcoes();
  for (GtkWidget* w : {v->antes, v->corpo, v->depois, v->sanfona})
    gtk_box_pack_start(GTK_BOX(v->conteudo), w, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(v->raiz), v->conteudo, TRUE, TRUE, 0);
  g_object_set_data_full(G_OBJECT(v->raiz), "message-view", v, [](gpointer d) { delete static_cast<Vista*>(d); });
  // Bubbling: the text's own selection menu keeps the clicks on the text.
  GtkGesture* clique = gtk_gesture_multi_press_new(v->raiz);
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(clique), GDK_BUTTON_SECONDARY);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(clique), GTK_PHASE_BUBBLE);
  g_object_set_data_full(G_OBJECT(v->raiz), "clique-secundario", clique, g_object_unref);
  g_signal_connect(clique, "pressed", G_CALLBACK(+[](GtkGestureMultiPress*, int, double x, double y, gpointer d) {
                     auto* v = static_cast<Vista*>(d);
                     if (v->menuNoClique) abrirMenu(v, v->raiz, false, x, y);
                   }),
                   v);
  atualizarMessageView(v->raiz, entradas);
  gtk_widget_show(v->raiz);
  return v->raiz;
}

void atualizarMessageView(GtkWidget* vista, const EntradasDaMensagem& e) {
  Vista* v = de(vista);
  if (!v || !e.message) return;
  const Message& m = *e.message;
  if (m.id() != v->id && v->espaco) {
    limparCaixaDaVista(v->corpo);
    v->espaco = v->intercalado = nullptr;
    v->assinatura.clear();
  }
  v->id = m.id();
  v->aoAgir = e.aoAgir;
  v->aoParar = e.aoParar;
  const std::string& publico = v->publico.de(m.text());
  const bool aoVivo = respostaEstaVisualmenteEmStreaming(m, e.transmitindo);
  const Forma f = formaDe(m, publico, temSalaDe(*v->estado, m));
  if (!aoVivo) v->mensagem = m;
  v->menuNoClique = f == Forma::resposta && !aoVivo;
  if (f == Forma::usuario) {
    v->textoParaCopiar = publico;
  } else if (!aoVivo) {
    // The message's own text is the public text already made above.
    v->textoParaCopiar = e.textoDaResposta ? textoPublicoDoModelo(*e.textoDaResposta) : publico;
  }
  const std::string assinatura = assinaturaDe(m, e, f, {.aoVivo = aoVivo, .semTexto = publico.empty()}, *v->estado);
  if (assinatura != v->assinatura) {
    v->assinatura = assinatura;
    construirVista(v, m, e, f, publico, aoVivo);
  } else if (v->resposta && f == Forma::compartilhada) {
    atualizarRespostaTransmitida(v->resposta, entradasDaResposta(m, e, {}, aoVivo), publico);
  }
  if (v->estadoVivo) atualizarEstadoDaResposta(v->estadoVivo, entradasDoEstado(*v->estado, m, publico));
  atualizarCorpoECartoes(v, m, e, f, publico, aoVivo);
}

bool mensagemTemEstadoVisualFinal(const Message& m) {
  if (m.status == "completed" || m.status == "failed" || m.status == "cancelled") return true;
  return m.execucao && cartoes::etapaEfetiva(*m.execucao) == "concluida";
}

bool respostaEstaVisualmenteEmStreaming(const Message& m, bool transmitindo) {
  return transmitindo && m.role == "assistant" && m.status != "blocked" && !mensagemTemEstadoVisualFinal(m);
}

} // namespace zerezi
