#include "mensagens/telas/compositor_da_conversa.hpp"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <iterator>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/chat/compositor/arquivo_de_entrada.hpp"
#include "app/janela/selecao_de_arquivos.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "mensagens/telas/folha_de_modelos.hpp"
#include "mensagens/telas/gravador_de_voz.hpp"
#include "mensagens/telas/midia_do_balao.hpp"
#include "textos/idioma.hpp"
#include "ui/entrada_desktop/entrada_desktop.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

bool anexoDentroDoLimite(std::uint64_t bytes) { return bytes <= limiteDoAnexo; }

RegrasDoCompositor regrasDoCompositor(const std::optional<ContaMensageiro>& conta, const Mensageiro& mensageiro,
                                      const std::optional<ConversaMsg>& conversa, bool modoNota, bool siteChatwoot,
                                      std::int64_t agora) {
  RegrasDoCompositor r;
  if (conta && !conta->possoResponder()) {
    r.forma = FormaDoCompositor::soVer;
    return r;
  }
  const bool compartilhada = conta && conta->compartilhada();
  const bool humano = conversa && mensageiro.humanoAte7Dias() && conversa->janelaS(agora) == 0 &&
                      conversa->humanoS(agora) >= 1;
  if (mensageiro.temJanela24h() && conversa && conversa->janelaS(agora) == 0 && !modoNota && !humano) {
    r.forma = mensageiro.humanoAte7Dias() ? FormaDoCompositor::seteDias : FormaDoCompositor::foraDaJanela;
    r.notaInterna = compartilhada;
    return r;
  }
  r.anexar = !modoNota && !siteChatwoot && mensageiro.aceitaAnexo();
  r.audio = !modoNota && !siteChatwoot && mensageiro.aceitaAudio();
  r.sugerir = !modoNota && !siteChatwoot;
  r.atendimento = !siteChatwoot;
  return r;
}

std::string tempoDaGravacao(std::int64_t segundos) {
  if (segundos < 0) segundos = 0;
  const std::int64_t s = segundos % 60;
  return std::to_string(segundos / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

std::vector<std::string> mencoesDaNota(const std::vector<std::pair<std::string, std::string>>& mencoes,
                                       std::string_view texto) {
  std::vector<std::string> r;
  for (const auto& [id, mencao] : mencoes)
    if (!mencao.empty() && texto.find(mencao) != std::string_view::npos) r.push_back(id);
  return r;
}

namespace compositor_da_conversa_detalhe {

using Ctx = std::shared_ptr<ContextoConversaMensagens>;

constexpr const char* kEmojis[] = {"😀", "😂", "😊", "😍", "🙏", "👍", "👏", "🙌", "🎉", "❤️", "🔥", "✅",
                                   "😉", "🤝", "😅", "😢", "😮", "🤔", "👀", "💪", "✨", "📦", "🚚", "💬"};

struct Pendente {
  std::string bytes;
  std::string mime;
  std::string nome;
};

// One draft save; later saves wait for it.
struct Salvamento {
  base::Sinal feito;
  std::exception_ptr erro;
};

struct Estado {
  Ctx ctx;
  std::shared_ptr<bool> viva = std::make_shared<bool>(true); // the widget is on screen
  bool encerrado = false;
  std::uint64_t ouvinte = 0;

  std::vector<Pendente> pendentes;
  bool enviando = false;
  bool sugerindo = false;
  std::vector<std::string> sugestoes;
  std::string sugestaoUsada;
  std::vector<std::pair<std::string, std::string>> mencoes; // person id → mention text
  bool modoNotaAntes = false;
  guint timerRascunho = 0;
  std::string rascunhoSalvo;
  // When the last save was stored (monotonic µs): a read begun before it
  // still carries an older draft.
  std::int64_t rascunhoGravadoEm = 0;
  std::shared_ptr<Salvamento> ultimoSalvamento;
  bool conflitoAvisado = false;
  std::shared_ptr<GravadorDeVoz> gravador;
  std::optional<std::string> arquivoGravacao;
  std::optional<std::int64_t> inicioGravacao; // monotonic µs
  guint timerGravacao = 0;
  bool procurandoPessoas = false;
  bool confirmando = false;       // the "someone is answering" question is open
  bool iniciandoGravacao = false; // a recording is starting
  // What the strips were last drawn from: they are rebuilt only when it changes.
  std::uint64_t versaoAnexos = 1, anexosDesenhados = 0;
  std::uint64_t versaoSugestoes = 1, sugestoesDesenhadas = 0;
  bool anexosComEnvio = false;

  GtkWidget* raiz = nullptr;
  GtkWidget* soVer = nullptr;
  GtkWidget* fechada = nullptr;
  GtkWidget* fechadaTexto = nullptr;
  GtkWidget* fechadaBotoes = nullptr;
  GtkWidget* enviarModelo = nullptr;
  GtkWidget* fechadaNota = nullptr;
  GtkWidget* compor = nullptr;
  GtkWidget* anexos = nullptr;
  GtkWidget* anexosLista = nullptr;
  GtkWidget* faixaNota = nullptr;
  GtkWidget* citando = nullptr;
  GtkWidget* citandoTexto = nullptr;
  GtkWidget* rascunhoIa = nullptr;
  GtkWidget* rascunhoIaTitulo = nullptr;
  GtkWidget* rascunhoIaTexto = nullptr;
  GtkWidget* sugestoesRolagem = nullptr;
  GtkWidget* sugestoesCaixa = nullptr;
  GtkWidget* mencionar = nullptr;
  GtkWidget* cancelarNota = nullptr;
  GtkWidget* sugerir = nullptr;
  GtkWidget* sugerirGiro = nullptr;
  GtkWidget* anexar = nullptr;
  GtkWidget* emoji = nullptr;
  GtkWidget* campoArea = nullptr;
  GtkWidget* campoRolagem = nullptr;
  GtkWidget* campo = nullptr;
  GtkWidget* dica = nullptr;
  GtkWidget* gravando = nullptr;
  GtkWidget* gravandoTempo = nullptr;
  GtkWidget* botaoEnviar = nullptr;
  GtkWidget* iconeEnviar = nullptr;
  gulong aoMudar = 0;

  ~Estado() {
    if (timerRascunho) g_source_remove(timerRascunho);
    if (timerGravacao) g_source_remove(timerGravacao);
  }
};

using P = std::shared_ptr<Estado>;

void atualizar(Estado& e);
void mudouSessao(Estado& e);
void abandonarGravacao(Estado& e);

void nomear(GtkWidget* w, const char* nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome);
  if (!acessivel.empty()) atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

bool atual(const Estado& e) { return *e.viva && e.ctx->sessaoAtual(); }

// True while the widget is shown and the session current; a session found
// gone resets the composer.
bool leituraAtual(Estado& e) {
  if (!*e.viva) return false;
  if (e.ctx->sessaoAtual()) return true;
  mudouSessao(e);
  return false;
}

void avisar(const Estado& e, const std::string& texto) {
  if (*e.viva) e.ctx->avisar(texto);
}

std::string textoDoCampo(const Estado& e) {
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(e.campo));
  GtkTextIter a, z;
  gtk_text_buffer_get_bounds(b, &a, &z);
  gchar* s = gtk_text_buffer_get_text(b, &a, &z, FALSE);
  std::string r = s ? s : "";
  g_free(s);
  return r;
}

// The program's own changes are not edits: the caller runs digitou itself
// where it counts as one.
void porTexto(Estado& e, const std::string& texto) {
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(e.campo));
  g_signal_handler_block(b, e.aoMudar);
  gtk_text_buffer_set_text(b, texto.c_str(), -1);
  GtkTextIter fim;
  gtk_text_buffer_get_end_iter(b, &fim);
  gtk_text_buffer_place_cursor(b, &fim);
  g_signal_handler_unblock(b, e.aoMudar);
  gtk_widget_set_visible(e.dica, texto.empty());
}

bool nadaParaEnviar(const Estado& e) { return base::aparar(textoDoCampo(e)).empty() && e.pendentes.empty(); }

bool gravandoAgora(const Estado& e) { return e.inicioGravacao.has_value(); }

std::int64_t agoraS() { return static_cast<std::int64_t>(g_get_real_time() / 1000000); }

// ---- draft ----

// Saves the editor's text behind the previous save; the answer completes
// when this one did.
std::shared_ptr<Salvamento> salvarRascunho(const P& e);

base::Tarefa<void> corpoDoSalvamento(P e, std::shared_ptr<Salvamento> anterior, std::shared_ptr<Salvamento> este,
                                     std::string texto) {
  try {
    if (anterior) co_await anterior->feito.esperar();
    if (*e->ctx->viva && e->ctx->sessaoAtual() && texto != e->rascunhoSalvo) {
      ControleConversaMensagens* controle = e->ctx->controle;
      bool guardado = false;
      try {
        auto pedido = controle->guardarRascunho(texto, e->rascunhoSalvo);
        guardado = co_await std::move(pedido);
      } catch (const ConflitoRascunhoConversa&) {
        if (atual(*e) && !e->conflitoAvisado) {
          e->conflitoAvisado = true;
          avisar(*e, t("O rascunho mudou em outra janela. Seu texto continua neste editor."));
        }
      }
      if (guardado && e->ctx->sessaoAtual()) {
        e->rascunhoGravadoEm = g_get_monotonic_time();
        e->rascunhoSalvo = texto;
        if (e->ctx->conversa) e->ctx->conversa->rascunho = texto;
        e->conflitoAvisado = false;
      }
    }
  } catch (const base::TarefaCancelada&) {
    este->feito.disparar();
    throw;
  } catch (...) {
    if (e->ctx->sessaoAtual()) este->erro = std::current_exception();
  }
  este->feito.disparar();
}

std::shared_ptr<Salvamento> salvarRascunho(const P& e) {
  auto este = std::make_shared<Salvamento>();
  if (!e->ctx->sessaoAtual()) {
    este->feito.disparar();
    return este;
  }
  auto anterior = std::exchange(e->ultimoSalvamento, este);
  base::disparar(corpoDoSalvamento(e, std::move(anterior), este, textoDoCampo(*e)), "guardar o rascunho de Mensagens");
  return este;
}

base::Tarefa<void> guardarDepoisDeDigitar(P e) {
  auto s = salvarRascunho(e);
  co_await s->feito.esperar();
  if (s->erro && atual(*e)) avisar(*e, t("Não foi possível salvar"));
}

void cancelarTimerRascunho(Estado& e) {
  if (e.timerRascunho) g_source_remove(std::exchange(e.timerRascunho, 0));
}

P* donoDe(GtkWidget* raiz) { return static_cast<P*>(g_object_get_data(G_OBJECT(raiz), "zerezi-compositor")); }

void digitou(const P& e) {
  if (!leituraAtual(*e)) return;
  atualizar(*e);
  if (e->ctx->conta() && !e->ctx->modoNota) {
    const std::string ultima = e->ctx->conversa ? e->ctx->conversa->ultimaEntradaId : std::string();
    try {
      e->ctx->controle->digitando(!textoDoCampo(*e).empty(), "digitando", ultima);
    } catch (...) {
      // Typing reports never show anything.
    }
  }
  cancelarTimerRascunho(*e);
  auto* fraco = new std::weak_ptr<Estado>(e);
  e->timerRascunho = g_timeout_add_full(
      G_PRIORITY_DEFAULT, 800,
      +[](gpointer d) -> gboolean {
        if (auto p = static_cast<std::weak_ptr<Estado>*>(d)->lock()) {
          p->timerRascunho = 0;
          base::disparar(guardarDepoisDeDigitar(p), "guardar o rascunho de Mensagens");
        }
        return G_SOURCE_REMOVE;
      },
      fraco, [](gpointer d) { delete static_cast<std::weak_ptr<Estado>*>(d); });
}

void limparTexto(Estado& e) { porTexto(e, ""); }

// ---- session ----

void mudouSessao(Estado& e) {
  cancelarTimerRascunho(e);
  if (*e.ctx->viva && e.ctx->controle) e.ctx->controle->pararDigitacao();
  abandonarGravacao(e);
  e.ctx->respondendo.reset();
  e.sugestoes.clear();
  e.sugestaoUsada.clear();
  e.pendentes.clear();
  ++e.versaoAnexos;
  ++e.versaoSugestoes;
  if (*e.viva) {
    limparTexto(e);
    atualizar(e);
  }
}

// ---- recording ----

void pararTimerGravacao(Estado& e) {
  if (e.timerGravacao) g_source_remove(std::exchange(e.timerGravacao, 0));
}

// Nothing of a recording outlives it: the partial file goes with the recorder.
void abandonarGravacao(Estado& e) {
  pararTimerGravacao(e);
  e.inicioGravacao.reset();
  const auto arquivo = std::exchange(e.arquivoGravacao, std::nullopt);
  if (auto g = std::exchange(e.gravador, nullptr)) g->descartar();
  if (arquivo) apagarGravacao(*arquivo);
}

void relatarGravando(Estado& e) {
  if (!e.ctx->conta()) return;
  try {
    e.ctx->controle->digitando(true, "gravando");
  } catch (...) {
  }
}

base::Tarefa<bool> enviarArquivo(P e, std::string bytes, std::string nome, std::string mime, bool voz);

base::Tarefa<void> iniciarGravacao(P e) {
  if (!leituraAtual(*e) || e->iniciandoGravacao) co_return;
  e->iniciandoGravacao = true;
  struct Fim {
    Estado* e;
    ~Fim() { e->iniciandoGravacao = false; }
  } fim{e.get()};
  if (!e->gravador) e->gravador = std::make_shared<GravadorDeVoz>();
  auto gravador = e->gravador;
  std::string caminho;
  try {
    caminho = novoArquivoDeGravacao();
    e->arquivoGravacao = caminho;
    auto pedido = gravador->iniciar(caminho);
    co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (!caminho.empty()) apagarGravacao(caminho);
    if (e->arquivoGravacao == caminho) e->arquivoGravacao.reset();
    if (atual(*e) && e->gravador == gravador) avisar(*e, t("Não consegui gravar o áudio neste aparelho."));
    co_return;
  }
  if (!leituraAtual(*e) || e->gravador != gravador) {
    gravador->descartar();
    apagarGravacao(caminho);
    co_return;
  }
  e->inicioGravacao = g_get_monotonic_time();
  atualizar(*e);
  relatarGravando(*e);
  auto* fraco = new std::weak_ptr<Estado>(e);
  e->timerGravacao = g_timeout_add_full(
      G_PRIORITY_DEFAULT, 1000,
      +[](gpointer d) -> gboolean {
        auto p = static_cast<std::weak_ptr<Estado>*>(d)->lock();
        if (!p) return G_SOURCE_REMOVE;
        if (leituraAtual(*p)) {
          atualizar(*p);
          relatarGravando(*p);
        }
        return G_SOURCE_CONTINUE;
      },
      fraco, [](gpointer d) { delete static_cast<std::weak_ptr<Estado>*>(d); });
}

base::Tarefa<std::optional<std::string>> lerArquivo(std::string caminho) {
  auto ler = [caminho]() -> std::optional<std::string> {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) return std::nullopt;
    std::string r((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) return std::nullopt;
    return r;
  };
  co_return co_await base::emTrabalhador(ler);
}

base::Tarefa<void> pararGravacao(P e, bool enviar) {
  if (!leituraAtual(*e)) co_return;
  pararTimerGravacao(*e);
  if (e->ctx->conta()) {
    try {
      e->ctx->controle->digitando(false);
    } catch (...) {
    }
  }
  auto gravador = e->gravador;
  const std::optional<std::string> esperado = e->arquivoGravacao;
  std::string caminho;
  try {
    if (gravador) {
      auto pedido = gravador->parar();
      caminho = co_await std::move(pedido);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
  }
  if (caminho.empty() && esperado) caminho = *esperado;
  // Whatever happens below, the file goes.
  struct Apagar {
    std::string c;
    ~Apagar() { apagarGravacao(c); }
  } apagar{caminho};
  if (!leituraAtual(*e) || e->gravador != gravador) co_return;
  e->inicioGravacao.reset();
  e->arquivoGravacao.reset();
  atualizar(*e);
  if (!esperado || caminho != *esperado || !enviar) co_return;
  auto leitura = lerArquivo(caminho);
  std::optional<std::string> bytes = co_await std::move(leitura);
  if (!bytes || !atual(*e) || e->gravador != gravador) co_return;
  if (bytes->size() <= minimoDaGravacao) co_return;
  auto envio = enviarArquivo(e, std::move(*bytes), "audio.m4a", "audio/mp4", true);
  co_await std::move(envio);
}

void alternarGravacao(const P& e) {
  if (gravandoAgora(*e))
    base::disparar(pararGravacao(e, true), "enviar o áudio de Mensagens");
  else
    base::disparar(iniciarGravacao(e), "gravar áudio em Mensagens");
}

// ---- sends ----

bool guardadoNoSite(std::exception_ptr ep) {
  try {
    std::rethrow_exception(ep);
  } catch (const IntencaoSiteJaGuardada&) {
    return true;
  } catch (...) {
    return false;
  }
}

void fimDoEnvio(Estado& e) {
  if (!atual(e)) return;
  e.enviando = false;
  atualizar(e);
}

base::Tarefa<bool> enviarArquivo(P e, std::string bytes, std::string nome, std::string mime, bool voz) {
  if (!e->ctx->sessaoAtual() || !e->ctx->conta()) co_return false;
  const std::string legenda = *e->viva ? base::aparar(textoDoCampo(*e)) : std::string();
  e->enviando = true;
  if (*e->viva) atualizar(*e);
  ControleConversaMensagens* controle = e->ctx->controle;
  try {
    auto pedido = controle->enviarAnexo(std::move(bytes), legenda, std::move(mime), std::move(nome), voz);
    const EnvioDaConversa r = co_await std::move(pedido);
    if (!atual(*e)) co_return true;
    if (r.falhaPersistenciaLocal) avisar(*e, t("Não foi possível salvar"));
    limparTexto(*e);
    fimDoEnvio(*e);
    co_return true;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    const auto ep = std::current_exception();
    if (!atual(*e)) co_return false;
    const bool feito = enviadoOuIncerto(ep);
    if (feito) limparTexto(*e);
    avisar(*e, textoDoErroDeMensagens(ep));
    fimDoEnvio(*e);
    co_return feito;
  }
}

base::Tarefa<void> enviarPendentes(P e) {
  while (!e->pendentes.empty() && atual(*e)) {
    Pendente p = e->pendentes.front();
    auto pedido = enviarArquivo(e, p.bytes, p.nome, p.mime, false);
    const bool ok = co_await std::move(pedido);
    if (!ok || !atual(*e)) co_return;
    if (!e->pendentes.empty()) e->pendentes.erase(e->pendentes.begin());
    ++e->versaoAnexos;
    atualizar(*e);
  }
}

base::Tarefa<void> enviarNota(P e, std::string texto) {
  if (!atual(*e)) co_return;
  e->enviando = true;
  atualizar(*e);
  std::vector<std::string> mencoes;
  if (!e->ctx->siteChatwoot()) mencoes = mencoesDaNota(e->mencoes, texto);
  ControleConversaMensagens* controle = e->ctx->controle;
  try {
    auto pedido = controle->enviarNota(texto, std::move(mencoes));
    const EnvioDaConversa r = co_await std::move(pedido);
    if (!atual(*e)) co_return;
    if (r.falhaPersistenciaLocal) avisar(*e, t("Não foi possível salvar"));
    limparTexto(*e);
    salvarRascunho(e);
    e->ctx->modoNota = false;
    e->mencoes.clear();
    e->enviando = false;
    atualizar(*e);
    if (e->ctx->refazer) e->ctx->refazer();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    const auto ep = std::current_exception();
    if (!atual(*e)) co_return;
    if (enviadoOuIncerto(ep)) {
      limparTexto(*e);
      e->ctx->modoNota = false;
      e->mencoes.clear();
    }
    avisar(*e, textoDoErroDeMensagens(ep));
    e->enviando = false;
    atualizar(*e);
    if (e->ctx->refazer) e->ctx->refazer();
  }
}

base::Tarefa<bool> confirmarComQuemResponde(P e, std::string nome) {
  auto construtor = [nome](std::function<void(bool)> escolher, std::function<void()> fechar) -> GtkWidget* {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_name(caixa, "mensagens-alguem-respondendo");
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 18);
    GtkWidget* titulo = gtk_label_new(t("Alguém já está respondendo"));
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    estilizar(titulo, "label { font-weight: 700; font-size: 15px; }");
    std::string texto = t("{nome} está respondendo esta conversa agora. Enviar mesmo assim?");
    if (auto p = texto.find("{nome}"); p != std::string::npos) texto.replace(p, 6, nome);
    GtkWidget* corpo = gtk_label_new(texto.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(corpo), TRUE);
    gtk_label_set_xalign(GTK_LABEL(corpo), 0);
    GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_halign(botoes, GTK_ALIGN_END);
    GtkWidget* cancelar = gtk_button_new_with_label(t("Cancelar"));
    nomear(cancelar, "mensagens-alguem-cancelar", t("Cancelar"));
    GtkWidget* enviar = gtk_button_new_with_label(t("Enviar"));
    nomear(enviar, "mensagens-alguem-enviar", t("Enviar"));
    gtk_style_context_add_class(gtk_widget_get_style_context(enviar), "suggested-action");
    gtk::aoClicar(cancelar, [fechar] { fechar(); });
    gtk::aoClicar(enviar, [escolher] { escolher(true); });
    gtk_box_pack_start(GTK_BOX(botoes), cancelar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(botoes), enviar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), corpo, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(caixa), botoes, FALSE, FALSE, 0);
    return caixa;
  };
  largura::OpcoesDoPainel o;
  o.largura = 420;
  o.altura = 200;
  o.nome = "mensagens-painel-alguem-respondendo";
  auto pergunta = largura::escolherNoPainel<bool>(construtor, o);
  const std::optional<bool> r = co_await std::move(pergunta);
  co_return r.value_or(false) && atual(*e);
}

base::Tarefa<void> enviarTexto(P e, std::string texto, ContaMensageiro conta) {
  const EstadoOperacionalConversa op = e->ctx->controle->operacional();
  if (op.quemResponde) {
    const auto& j = op.quemResponde->json();
    std::string nome;
    if (j.is_object() && j.contains("nome") && j["nome"].is_string()) nome = j["nome"].get<std::string>();
    e->confirmando = true;
    bool seguir = false;
    try {
      auto pergunta = confirmarComQuemResponde(e, nome);
      seguir = co_await std::move(pergunta);
    } catch (...) {
      e->confirmando = false;
      throw;
    }
    e->confirmando = false;
    if (!seguir) co_return;
  }
  const auto agora = e->ctx->conta();
  if (!atual(*e) || !agora || agora->id() != conta.id() || agora->canal() != conta.canal()) co_return;
  if (e->enviando) co_return;
  const std::optional<MensagemMsg> citado = e->ctx->respondendo;
  e->enviando = true;
  e->sugestoes.clear();
  ++e->versaoSugestoes;
  limparTexto(*e);
  atualizar(*e);
  ControleConversaMensagens* controle = e->ctx->controle;
  bool feito = false;
  try {
    auto pedido = controle->enviarTexto(texto, citado ? citado->id : std::string(), e->sugestaoUsada);
    const EnvioDaConversa r = co_await std::move(pedido);
    if (!e->ctx->sessaoAtual()) throw ErroDeEstadoConversa("conversa alterada");
    e->sugestaoUsada.clear();
    feito = true;
    if (r.falhaPersistenciaLocal) avisar(*e, t("Não foi possível salvar"));
    if (*e->viva) {
      e->ctx->respondendo.reset();
      if (e->ctx->refazer) e->ctx->refazer();
    }
    controle->digitando(false);
    auto s = salvarRascunho(e);
    co_await s->feito.esperar();
    if (s->erro) std::rethrow_exception(s->erro);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    const auto ep = std::current_exception();
    if (atual(*e)) {
      const bool incerto = enviadoOuIncerto(ep);
      if (!feito && !incerto && !guardadoNoSite(ep)) {
        // Nothing is lost: what was written meanwhile stays after the text that came back.
        const std::string depois = textoDoCampo(*e);
        porTexto(*e, depois.empty() ? texto : texto + "\n" + depois);
      }
      if (incerto) {
        e->sugestaoUsada.clear();
        e->ctx->respondendo.reset();
        if (e->ctx->refazer) e->ctx->refazer();
      }
      avisar(*e, textoDoErroDeMensagens(ep));
    }
  }
  fimDoEnvio(*e);
}

void enviar(const P& e) {
  if (!atual(*e) || e->enviando || e->confirmando) return;
  if (!e->pendentes.empty() && !e->ctx->modoNota) {
    base::disparar(enviarPendentes(e), "enviar os anexos de Mensagens");
    return;
  }
  const std::string texto = base::aparar(textoDoCampo(*e));
  const auto conta = e->ctx->conta();
  if (texto.empty() || !conta) return;
  if (e->ctx->modoNota)
    base::disparar(enviarNota(e, texto), "enviar a nota de Mensagens");
  else
    base::disparar(enviarTexto(e, texto, *conta), "enviar a resposta de Mensagens");
}

// ---- files ----

base::Tarefa<void> prepararArquivos(P e, std::vector<ArquivoDeEntrada> arquivos) {
  if (!atual(*e) || e->enviando) co_return;
  const RegrasDoCompositor r = regrasDoCompositor(e->ctx->conta(), *e->ctx->mensageiro(), e->ctx->conversa,
                                                  e->ctx->modoNota, e->ctx->siteChatwoot(), agoraS());
  if (!r.anexar || e->ctx->modoNota) {
    avisar(*e, t("Este canal não permite anexos."));
    co_return;
  }
  for (auto& a : arquivos) {
    if (!atual(*e)) co_return;
    std::uint64_t tamanho = 0;
    if (a.bytes)
      tamanho = a.bytes->size();
    else if (a.tamanho)
      tamanho = static_cast<std::uint64_t>(*a.tamanho);
    else if (struct stat st {}; !a.caminho.empty() && stat(a.caminho.c_str(), &st) == 0)
      tamanho = static_cast<std::uint64_t>(st.st_size);
    if (!anexoDentroDoLimite(tamanho)) {
      avisar(*e, t("O anexo passa de 16 MB, o limite da Meta."));
      continue;
    }
    std::string bytes;
    if (a.bytes) {
      bytes.assign(a.bytes->begin(), a.bytes->end());
    } else {
      auto leitura = lerArquivo(a.caminho);
      auto lido = co_await std::move(leitura);
      if (!atual(*e)) co_return;
      if (!lido) {
        avisar(*e, t("Não foi possível salvar"));
        continue;
      }
      // The file may have grown since it was measured.
      if (!anexoDentroDoLimite(lido->size())) {
        avisar(*e, t("O anexo passa de 16 MB, o limite da Meta."));
        continue;
      }
      bytes = std::move(*lido);
    }
    std::string nome;
    if (!a.caminho.empty())
      nome = a.caminho.substr(a.caminho.rfind('/') == std::string::npos ? 0 : a.caminho.rfind('/') + 1);
    else
      nome = "clipboard.png";
    const std::string mime = a.caminho.empty() ? std::string("image/png") : mimeDoNome(nome);
    e->pendentes.push_back({std::move(bytes), mime, std::move(nome)});
    ++e->versaoAnexos;
    atualizar(*e);
  }
  if (*e->viva) gtk_widget_grab_focus(e->campo);
}

base::Tarefa<void> prepararDoFraco(std::weak_ptr<Estado> fraco, std::vector<ArquivoDeEntrada> arquivos) {
  auto p = fraco.lock();
  if (!p) co_return;
  auto pedido = prepararArquivos(p, std::move(arquivos));
  co_await std::move(pedido);
}

base::Tarefa<void> anexar(P e) {
  if (!atual(*e)) co_return;
  std::vector<std::string> caminhos;
  try {
    auto escolha = SelecaoDeArquivos::instance().escolher(
        PedidoDeSelecao{.titulo = t("Anexar"), .varios = true, .grupos = {GrupoDeTipos{t("Anexos"), {}}}});
    caminhos = co_await std::move(escolha);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (atual(*e)) avisar(*e, textoDoErroDeMensagens(std::current_exception()));
    co_return;
  }
  if (caminhos.empty() || !atual(*e)) co_return;
  std::vector<ArquivoDeEntrada> arquivos;
  for (auto& c : caminhos) {
    ArquivoDeEntrada a;
    a.nome = c.substr(c.rfind('/') + 1);
    a.caminho = std::move(c);
    arquivos.push_back(std::move(a));
  }
  auto pedido = prepararArquivos(e, std::move(arquivos));
  co_await std::move(pedido);
}

// ---- AI draft and suggestions ----

std::string campoDe(const nlohmann::json& j, const char* chave) {
  if (!j.is_object() || !j.contains(chave) || !j[chave].is_string()) return {};
  return j[chave].get<std::string>();
}

base::Tarefa<void> descartarRascunhoDaIa(P e) {
  if (!e->ctx->sessaoAtual()) co_return;
  try {
    auto pedido = e->ctx->controle->descartarSugestao();
    co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // The card stays; the person may try again.
  }
}

void usarRascunhoDaIa(const P& e) {
  if (!atual(*e) || !e->ctx->conversa || !e->ctx->conversa->sugestaoIa) return;
  const auto& j = *e->ctx->conversa->sugestaoIa;
  porTexto(*e, campoDe(j, "texto"));
  e->sugestaoUsada = campoDe(j, "agente");
  digitou(e);
  gtk_widget_grab_focus(e->campo);
  base::disparar(descartarRascunhoDaIa(e), "descartar o rascunho da IA");
}

base::Tarefa<void> sugerir(P e) {
  if (!atual(*e) || e->sugerindo) co_return;
  e->sugerindo = true;
  atualizar(*e);
  try {
    auto pedido = e->ctx->controle->sugerir();
    auto lista = co_await std::move(pedido);
    if (atual(*e)) {
      e->sugestoes = std::move(lista);
      ++e->versaoSugestoes;
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (*e->viva) avisar(*e, textoDoErroDeMensagens(std::current_exception()));
  }
  if (!*e->viva) co_return;
  e->sugerindo = false;
  atualizar(*e);
}

void usarSugestao(const P& e, const std::string& texto) {
  if (!atual(*e)) return;
  porTexto(*e, texto);
  digitou(e);
  gtk_widget_grab_focus(e->campo);
}

// ---- note mentions ----

base::Tarefa<void> mencionar(P e) {
  if (!atual(*e) || e->procurandoPessoas) co_return;
  e->procurandoPessoas = true;
  std::vector<PessoaAtendimentoConversa> pessoas;
  try {
    PortaAtendimentoConversa& porta = e->ctx->controle->atendimento();
    pessoas = porta.pessoas();
    if (pessoas.empty()) {
      auto pedido = porta.carregar();
      co_await std::move(pedido);
      if (atual(*e)) pessoas = e->ctx->controle->atendimento().pessoas();
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    e->procurandoPessoas = false;
    if (atual(*e)) avisar(*e, textoDoErroDeMensagens(std::current_exception()));
    co_return;
  }
  e->procurandoPessoas = false;
  if (!atual(*e) || !e->ctx->modoNota) co_return;
  if (pessoas.empty()) {
    avisar(*e, t("Ninguém da equipe para mencionar."));
    co_return;
  }
  auto construtor = [pessoas](std::function<void(PessoaAtendimentoConversa)> escolher,
                              std::function<void()>) -> GtkWidget* {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_name(caixa, "mensagens-mencionar-lista");
    for (const auto& p : pessoas) {
      GtkWidget* b = gtk_button_new_with_label(p.nome.c_str());
      nomear(b, ("mensagens-mencionar-" + p.id).c_str(), p.nome);
      gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
      gtk::aoClicar(b, [escolher, p] { escolher(p); });
      gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
    }
    return caixa;
  };
  largura::OpcoesDoDropdown o;
  o.largura = 300;
  o.alturaMax = 420;
  auto escolha = largura::escolherNoDropdown<PessoaAtendimentoConversa>(e->mencionar, construtor, o);
  const auto p = co_await std::move(escolha);
  if (!p || !atual(*e) || !e->ctx->modoNota) co_return;
  const std::string mencao = "@" + p->nome;
  bool ja = false;
  for (auto& [id, texto] : e->mencoes)
    if (id == p->id) {
      texto = mencao;
      ja = true;
    }
  if (!ja) e->mencoes.emplace_back(p->id, mencao);
  porTexto(*e, textoDoCampo(*e) + mencao + " ");
  digitou(e);
  gtk_widget_grab_focus(e->campo);
}

// ---- emoji ----

void inserirNoCursor(Estado& e, const std::string& s) {
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(e.campo));
  g_signal_handler_block(b, e.aoMudar);
  gtk_text_buffer_delete_selection(b, TRUE, TRUE);
  gtk_text_buffer_insert_at_cursor(b, s.c_str(), -1);
  g_signal_handler_unblock(b, e.aoMudar);
  gtk_widget_set_visible(e.dica, false);
}

base::Tarefa<void> escolherEmoji(P e) {
  if (!atual(*e) || !gtk_widget_get_mapped(e->emoji)) co_return;
  auto construtor = [](std::function<void(std::string)> escolher, std::function<void()>) -> GtkWidget* {
    GtkWidget* grade = gtk_flow_box_new();
    gtk_widget_set_name(grade, "mensagens-emojis");
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(grade), GTK_SELECTION_NONE);
    gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(grade), 6);
    gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(grade), 6);
    gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(grade), 6);
    int i = 0;
    for (const char* emoji : kEmojis) {
      GtkWidget* b = gtk_button_new_with_label(emoji);
      const std::string nome = "mensagens-emoji-" + std::to_string(i++);
      nomear(b, nome.c_str(), emoji);
      gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
      estilizar(b, "button label { font-size: 26px; }");
      const std::string valor = emoji;
      gtk::aoClicar(b, [escolher, valor] { escolher(valor); });
      gtk_container_add(GTK_CONTAINER(grade), b);
    }
    return grade;
  };
  auto escolha = largura::escolherNoDropdown<std::string>(e->emoji, construtor, {380, 520});
  const auto emoji = co_await std::move(escolha);
  if (!emoji || !atual(*e)) co_return;
  inserirNoCursor(*e, *emoji);
  digitou(e);
  gtk_widget_grab_focus(e->campo);
}

// ---- building ----

GtkWidget* faixa(const char* icone, const std::string& texto, const char* classe, const char* nome) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, nome);
  gtk_style_context_add_class(gtk_widget_get_style_context(linha), classe);
  GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(i), 16);
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  estilizar(l, "label { font-size: 12.5px; }");
  gtk_box_pack_start(GTK_BOX(linha), i, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), l, TRUE, TRUE, 0);
  atk_object_set_name(gtk_widget_get_accessible(linha), texto.c_str());
  return linha;
}

GtkWidget* miniatura(const Pendente& p) {
  if (p.mime.starts_with("image/")) {
    GdkPixbufLoader* carregador = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_set_size(carregador, 40, 40);
    GtkWidget* img = nullptr;
    if (gdk_pixbuf_loader_write(carregador, reinterpret_cast<const guchar*>(p.bytes.data()), p.bytes.size(), nullptr) &&
        gdk_pixbuf_loader_close(carregador, nullptr)) {
      if (GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(carregador)) img = gtk_image_new_from_pixbuf(pb);
    } else {
      gdk_pixbuf_loader_close(carregador, nullptr);
    }
    g_object_unref(carregador);
    if (img) return img;
    return gtk_image_new_from_icon_name("image-x-generic-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  }
  return gtk_image_new_from_icon_name("text-x-generic-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
}

void refazerAnexos(const P& e) {
  gtk::esvaziar(e->anexosLista);
  for (std::size_t i = 0; i < e->pendentes.size(); ++i) {
    const Pendente& p = e->pendentes[i];
    GtkWidget* chip = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    const std::string nome = "mensagens-anexo-" + std::to_string(i);
    nomear(chip, nome.c_str(), p.nome);
    gtk_style_context_add_class(gtk_widget_get_style_context(chip), "mensagens-anexo");
    gtk_box_pack_start(GTK_BOX(chip), miniatura(p), FALSE, FALSE, 0);
    GtkWidget* l = gtk_label_new(p.nome.c_str());
    gtk_widget_set_name(l, "mensagens-anexo-nome");
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 18);
    gtk_box_pack_start(GTK_BOX(chip), l, FALSE, FALSE, 0);
    GtkWidget* x = gtk::botaoDeIcone("window-close-symbolic", "mensagens-anexo-remover", t("Remover"));
    gtk_widget_set_sensitive(x, !e->enviando);
    std::weak_ptr<Estado> fraco = e;
    gtk::aoClicar(x, [fraco, i] {
      auto p = fraco.lock();
      if (!p || p->enviando || i >= p->pendentes.size()) return;
      p->pendentes.erase(p->pendentes.begin() + static_cast<std::ptrdiff_t>(i));
      ++p->versaoAnexos;
      atualizar(*p);
    });
    gtk_box_pack_start(GTK_BOX(chip), x, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(e->anexosLista), chip, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(e->anexosLista);
}

void refazerSugestoes(const P& e) {
  gtk::esvaziar(e->sugestoesCaixa);
  GtkWidget* top = gtk_widget_get_toplevel(e->raiz);
  int lj = 800, aj = 600;
  if (GTK_IS_WINDOW(top)) gtk_window_get_size(GTK_WINDOW(top), &lj, &aj);
  const int largura = std::clamp(lj - 110, 130, 460);
  for (std::size_t i = 0; i < e->sugestoes.size(); ++i) {
    const std::string texto = e->sugestoes[i];
    GtkWidget* b = gtk_button_new();
    gtk_widget_set_valign(b, GTK_ALIGN_START);
    const std::string nome = "mensagens-sugestao-" + std::to_string(i);
    nomear(b, nome.c_str(), texto);
    GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("starred-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                       FALSE, 0);
    GtkWidget* l = gtk_label_new(texto.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_label_set_max_width_chars(GTK_LABEL(l), largura / 8);
    gtk_box_pack_start(GTK_BOX(dentro), l, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(b), dentro);
    std::weak_ptr<Estado> fraco = e;
    gtk::aoClicar(b, [fraco, texto] {
      if (auto p = fraco.lock()) usarSugestao(p, texto);
    });
    gtk_container_add(GTK_CONTAINER(e->sugestoesCaixa), b);
  }
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(e->sugestoesRolagem), std::max(60, aj * 18 / 100));
  gtk_widget_show_all(e->sugestoesCaixa);
}

void atualizar(Estado& e) {
  if (!*e.viva) return;
  P p = *donoDe(e.raiz);
  const auto conta = e.ctx->conta();
  const bool modoNota = e.ctx->modoNota;
  // Leaving note mode forgets who was mentioned.
  if (e.modoNotaAntes && !modoNota) e.mencoes.clear();
  e.modoNotaAntes = modoNota;
  const RegrasDoCompositor r =
      regrasDoCompositor(conta, *e.ctx->mensageiro(), e.ctx->conversa, modoNota, e.ctx->siteChatwoot(), agoraS());

  gtk_widget_set_visible(e.soVer, r.forma == FormaDoCompositor::soVer);
  const bool fechada = r.forma == FormaDoCompositor::seteDias || r.forma == FormaDoCompositor::foraDaJanela;
  gtk_widget_set_visible(e.fechada, fechada);
  gtk_widget_set_visible(e.compor, r.forma == FormaDoCompositor::compositor);
  if (fechada) {
    const bool seteDias = r.forma == FormaDoCompositor::seteDias;
    gtk_widget_set_name(e.fechada, seteDias ? "mensagens-janela-fechada" : "mensagens-fora-da-janela");
    gtk::definirTexto(e.fechadaTexto,
                      seteDias ? t("A Meta só deixa responder quem escreveu nos últimos 7 dias. Espere a pessoa "
                                   "escrever de novo.")
                               : t("Já passaram 24 horas desde a última mensagem deste contato. Pela regra da Meta, "
                                   "agora só dá para enviar um modelo aprovado."));
    gtk_widget_set_visible(e.enviarModelo, !seteDias);
    gtk_widget_set_visible(e.fechadaNota, r.notaInterna);
    gtk_widget_set_visible(e.fechadaBotoes, !seteDias || r.notaInterna);
  }
  if (r.forma != FormaDoCompositor::compositor) return;

  const bool gravando = gravandoAgora(e);
  gtk_widget_set_visible(e.anexos, !e.pendentes.empty());
  if (!e.pendentes.empty() && (e.anexosDesenhados != e.versaoAnexos || e.anexosComEnvio != e.enviando)) {
    e.anexosDesenhados = e.versaoAnexos;
    e.anexosComEnvio = e.enviando;
    refazerAnexos(p);
  }
  gtk_widget_set_visible(e.faixaNota, modoNota);

  gtk_widget_set_visible(e.citando, e.ctx->respondendo.has_value());
  if (e.ctx->respondendo) gtk::definirTexto(e.citandoTexto, e.ctx->respondendo->previa());

  const bool temRascunhoIa = e.ctx->conversa && e.ctx->conversa->sugestaoIa && !modoNota;
  gtk_widget_set_visible(e.rascunhoIa, temRascunhoIa);
  if (temRascunhoIa) {
    const auto& j = *e.ctx->conversa->sugestaoIa;
    std::string agente = campoDe(j, "agente_nome");
    if (agente.empty()) agente = t("Atendente IA");
    gtk::definirTexto(e.rascunhoIaTitulo, std::string(t("Rascunho de")) + " " + agente);
    gtk::definirTexto(e.rascunhoIaTexto, campoDe(j, "texto"));
  }

  const bool comSugestoes = !e.sugestoes.empty() && !modoNota;
  gtk_widget_set_visible(e.sugestoesRolagem, comSugestoes);
  if (comSugestoes && e.sugestoesDesenhadas != e.versaoSugestoes) {
    e.sugestoesDesenhadas = e.versaoSugestoes;
    refazerSugestoes(p);
  }

  gtk_widget_set_visible(e.mencionar, modoNota && r.atendimento);
  gtk_widget_set_sensitive(e.mencionar, !gravando && !e.enviando);
  gtk_widget_set_visible(e.cancelarNota, modoNota);
  gtk_widget_set_visible(e.sugerir, r.sugerir);
  gtk_widget_set_sensitive(e.sugerir, !e.sugerindo && !gravando);
  gtk_widget_set_visible(e.sugerirGiro, e.sugerindo);
  if (e.sugerindo)
    gtk_spinner_start(GTK_SPINNER(e.sugerirGiro));
  else
    gtk_spinner_stop(GTK_SPINNER(e.sugerirGiro));
  gtk_widget_set_visible(e.anexar, r.anexar);
  gtk_widget_set_sensitive(e.anexar, !e.enviando && !gravando);
  gtk_widget_set_sensitive(e.cancelarNota, !gravando);
  gtk_widget_set_sensitive(e.emoji, !gravando);

  gtk_widget_set_visible(e.campoArea, !gravando);
  gtk_widget_set_visible(e.gravando, gravando);
  if (gravando) {
    const std::int64_t s = (g_get_monotonic_time() - *e.inicioGravacao) / 1000000;
    gtk::definirTexto(e.gravandoTempo, std::string(t("Gravando")) + " " + tempoDaGravacao(s));
  }
  const char* dica = modoNota ? t("Nota para a equipe") : t("Mensagem");
  gtk::definirTexto(e.dica, dica);
  atk_object_set_name(gtk_widget_get_accessible(e.campo), dica);
  gtk_widget_set_visible(e.dica, textoDoCampo(e).empty());
  GtkStyleContext* sc = gtk_widget_get_style_context(e.campoArea);
  if (modoNota)
    gtk_style_context_add_class(sc, "mensagens-campo-nota");
  else
    gtk_style_context_remove_class(sc, "mensagens-campo-nota");

  const bool microfone = nadaParaEnviar(e) && !modoNota && r.audio;
  const char* nome = microfone ? "mensagens-microfone" : "mensagens-enviar";
  const char* icone = microfone && !gravando ? "audio-input-microphone-symbolic" : "mail-send-symbolic";
  const char* dicaEnviar = microfone ? (gravando ? t("Enviar áudio") : t("Gravar áudio")) : t("Enviar");
  nomear(e.botaoEnviar, nome, dicaEnviar);
  gtk_widget_set_tooltip_text(e.botaoEnviar, dicaEnviar);
  gtk_image_set_from_icon_name(GTK_IMAGE(e.iconeEnviar), icone, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_sensitive(e.botaoEnviar, !e.enviando);
  GtkStyleContext* se = gtk_widget_get_style_context(e.botaoEnviar);
  if (modoNota)
    gtk_style_context_add_class(se, "mensagens-enviar-nota");
  else
    gtk_style_context_remove_class(se, "mensagens-enviar-nota");
}

// The stored draft comes in only while the editor holds what it last saved.
void adotarRascunho(Estado& e) {
  if (!e.ctx->conversa || !e.ctx->sessaoAtual()) return;
  const std::string guardado = e.ctx->conversa->rascunho;
  if (textoDoCampo(e) != e.rascunhoSalvo) return;
  if (e.ultimoSalvamento && !e.ultimoSalvamento->feito.disparado()) return;
  if (e.rascunhoGravadoEm > 0 && e.ctx->leituraIniciadaEm < e.rascunhoGravadoEm) return;
  if (guardado != e.rascunhoSalvo) porTexto(e, guardado);
  e.rascunhoSalvo = guardado;
  e.conflitoAvisado = false;
}

void montar(const P& e) {
  Estado& s = *e;
  std::weak_ptr<Estado> fraco = e;
  s.raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  nomear(s.raiz, "mensagens-compositor", t("Mensagem"));
  gtk_widget_set_margin_start(s.raiz, 12);
  gtk_widget_set_margin_end(s.raiz, 12);
  gtk_widget_set_margin_top(s.raiz, 6);
  gtk_widget_set_margin_bottom(s.raiz, 10);
  // Class selectors reach the composer's parts: a widget's own sheet would not.
  static const bool estilo = gtk::instalarCss(
      "box.mensagens-faixa-nota { background-color: #FEF9C3; color: #713F12; padding: 6px 10px;"
      " border-radius: 8px; }"
      " box.mensagens-citando { border-left: 3px solid #16A34A; padding: 4px 8px;"
      " background-color: alpha(@theme_fg_color, 0.05); }"
      " box.mensagens-rascunho-ia { border: 1px solid alpha(#7C3AED, 0.4); border-radius: 10px;"
      " padding: 8px 10px; background-color: alpha(#7C3AED, 0.06); }"
      " box.mensagens-anexo { border: 1px solid alpha(@theme_fg_color, 0.15); border-radius: 8px;"
      " padding: 4px 6px; }"
      " .mensagens-campo-nota textview, .mensagens-campo-nota textview text"
      " { background-color: #FEF9C3; color: #422006; }"
      " button.mensagens-enviar-nota { background-image: none; background-color: #D97706; color: white; }"
      " label.mensagens-ponto-gravando { color: #DC2626; }");
  (void)estilo;

  s.soVer = gtk_label_new(t("Você pode ver esta caixa, mas quem compartilhou não liberou responder."));
  nomear(s.soVer, "mensagens-so-ver",
         t("Você pode ver esta caixa, mas quem compartilhou não liberou responder."));
  gtk_label_set_line_wrap(GTK_LABEL(s.soVer), TRUE);
  gtk_box_pack_start(GTK_BOX(s.raiz), s.soVer, FALSE, FALSE, 0);

  s.fechada = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(s.fechada, "mensagens-fora-da-janela");
  s.fechadaTexto = gtk_label_new("");
  gtk_widget_set_name(s.fechadaTexto, "mensagens-janela-texto");
  gtk_label_set_line_wrap(GTK_LABEL(s.fechadaTexto), TRUE);
  gtk_label_set_xalign(GTK_LABEL(s.fechadaTexto), 0);
  gtk_box_pack_start(GTK_BOX(s.fechada), s.fechadaTexto, FALSE, FALSE, 0);
  s.fechadaBotoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  s.enviarModelo = gtk_button_new_with_label(t("Enviar modelo aprovado"));
  nomear(s.enviarModelo, "mensagens-enviar-modelo", t("Enviar modelo aprovado"));
  gtk_style_context_add_class(gtk_widget_get_style_context(s.enviarModelo), "suggested-action");
  gtk::aoClicar(s.enviarModelo, [fraco] {
    if (auto p = fraco.lock(); p && atual(*p) && p->ctx->conta()) escolherModelo(p->ctx);
  });
  s.fechadaNota = gtk_button_new_with_label(t("Nota interna"));
  nomear(s.fechadaNota, "mensagens-nota-interna", t("Nota interna"));
  gtk::aoClicar(s.fechadaNota, [fraco] {
    auto p = fraco.lock();
    if (!p || !atual(*p)) return;
    p->ctx->modoNota = true;
    atualizar(*p);
    if (p->ctx->refazer) p->ctx->refazer();
    gtk_widget_grab_focus(p->campo);
  });
  gtk_box_pack_start(GTK_BOX(s.fechadaBotoes), s.enviarModelo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.fechadaBotoes), s.fechadaNota, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.fechada), s.fechadaBotoes, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.raiz), s.fechada, FALSE, FALSE, 0);

  s.compor = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);

  s.anexos = gtk_scrolled_window_new(nullptr, nullptr);
  nomear(s.anexos, "mensagens-previa-anexos", t("Anexos"));
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(s.anexos), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  s.anexosLista = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_add(GTK_CONTAINER(s.anexos), s.anexosLista);
  gtk_box_pack_start(GTK_BOX(s.compor), s.anexos, FALSE, FALSE, 0);

  s.faixaNota = faixa("changes-prevent-symbolic", t("Nota interna: só a sua equipe vê. Não vai para o contato."),
                      "mensagens-faixa-nota", "mensagens-modo-nota");
  gtk_box_pack_start(GTK_BOX(s.compor), s.faixaNota, FALSE, FALSE, 0);

  s.citando = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  nomear(s.citando, "mensagens-citando", t("Respondendo"));
  gtk_style_context_add_class(gtk_widget_get_style_context(s.citando), "mensagens-citando");
  s.citandoTexto = gtk_label_new("");
  gtk_widget_set_name(s.citandoTexto, "mensagens-citando-texto");
  gtk_label_set_xalign(GTK_LABEL(s.citandoTexto), 0);
  gtk_label_set_lines(GTK_LABEL(s.citandoTexto), 2);
  gtk_label_set_line_wrap(GTK_LABEL(s.citandoTexto), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(s.citandoTexto), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(s.citando), s.citandoTexto, TRUE, TRUE, 0);
  GtkWidget* fecharCitacao = gtk::botaoDeIcone("window-close-symbolic", "mensagens-citando-fechar", t("Fechar"));
  gtk::aoClicar(fecharCitacao, [fraco] {
    auto p = fraco.lock();
    if (!p) return;
    p->ctx->respondendo.reset();
    atualizar(*p);
    if (p->ctx->refazer) p->ctx->refazer();
  });
  gtk_box_pack_start(GTK_BOX(s.citando), fecharCitacao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.compor), s.citando, FALSE, FALSE, 0);

  s.rascunhoIa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  nomear(s.rascunhoIa, "mensagens-rascunho-ia", t("Atendente IA"));
  gtk_style_context_add_class(gtk_widget_get_style_context(s.rascunhoIa), "mensagens-rascunho-ia");
  s.rascunhoIaTitulo = gtk_label_new("");
  gtk_widget_set_name(s.rascunhoIaTitulo, "mensagens-rascunho-titulo");
  gtk_label_set_xalign(GTK_LABEL(s.rascunhoIaTitulo), 0);
  estilizar(s.rascunhoIaTitulo, "label { font-size: 11px; font-weight: 700; }");
  s.rascunhoIaTexto = gtk_label_new("");
  gtk_widget_set_name(s.rascunhoIaTexto, "mensagens-rascunho-texto");
  gtk_label_set_xalign(GTK_LABEL(s.rascunhoIaTexto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(s.rascunhoIaTexto), TRUE);
  gtk_label_set_lines(GTK_LABEL(s.rascunhoIaTexto), 6);
  gtk_label_set_ellipsize(GTK_LABEL(s.rascunhoIaTexto), PANGO_ELLIPSIZE_END);
  GtkWidget* botoesIa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(botoesIa, GTK_ALIGN_END);
  GtkWidget* descartar = gtk_button_new_with_label(t("Descartar"));
  nomear(descartar, "mensagens-rascunho-descartar", t("Descartar"));
  gtk_button_set_relief(GTK_BUTTON(descartar), GTK_RELIEF_NONE);
  gtk::aoClicar(descartar, [fraco] {
    if (auto p = fraco.lock()) base::disparar(descartarRascunhoDaIa(p), "descartar o rascunho da IA");
  });
  GtkWidget* usar = gtk_button_new_with_label(t("Usar e revisar"));
  nomear(usar, "mensagens-rascunho-usar", t("Usar e revisar"));
  gtk::aoClicar(usar, [fraco] {
    if (auto p = fraco.lock()) usarRascunhoDaIa(p);
  });
  gtk_box_pack_start(GTK_BOX(botoesIa), descartar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(botoesIa), usar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.rascunhoIa), s.rascunhoIaTitulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.rascunhoIa), s.rascunhoIaTexto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.rascunhoIa), botoesIa, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.compor), s.rascunhoIa, FALSE, FALSE, 0);

  s.sugestoesRolagem = gtk_scrolled_window_new(nullptr, nullptr);
  nomear(s.sugestoesRolagem, "mensagens-sugestoes", t("Sugerir resposta"));
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(s.sugestoesRolagem), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(s.sugestoesRolagem), TRUE);
  s.sugestoesCaixa = gtk_flow_box_new();
  gtk_widget_set_valign(s.sugestoesCaixa, GTK_ALIGN_START);
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(s.sugestoesCaixa), GTK_SELECTION_NONE);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(s.sugestoesCaixa), 6);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(s.sugestoesCaixa), 6);
  gtk_container_add(GTK_CONTAINER(s.sugestoesRolagem), s.sugestoesCaixa);
  gtk_box_pack_start(GTK_BOX(s.compor), s.sugestoesRolagem, FALSE, FALSE, 0);

  // The bar: leading buttons, the field or the recording row, the send button.
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(barra, "mensagens-barra");
  s.cancelarNota = gtk::botaoDeIcone("window-close-symbolic", "mensagens-cancelar-nota", t("Cancelar nota"));
  gtk::aoClicar(s.cancelarNota, [fraco] {
    auto p = fraco.lock();
    if (!p) return;
    p->ctx->modoNota = false;
    atualizar(*p);
    if (p->ctx->refazer) p->ctx->refazer();
  });
  s.mencionar = gtk::botaoDeIcone("avatar-default-symbolic", "mensagens-mencionar", t("Mencionar pessoa"));
  gtk::aoClicar(s.mencionar, [fraco] {
    if (auto p = fraco.lock()) base::disparar(mencionar(p), "mencionar alguém na nota");
  });
  s.sugerir = gtk_button_new();
  nomear(s.sugerir, "mensagens-sugerir", t("Sugerir resposta"));
  gtk_widget_set_tooltip_text(s.sugerir, t("Sugerir resposta"));
  GtkWidget* dentroSugerir = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(dentroSugerir), gtk_image_new_from_icon_name("starred-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  s.sugerirGiro = gtk_spinner_new();
  gtk_box_pack_start(GTK_BOX(dentroSugerir), s.sugerirGiro, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(s.sugerir), dentroSugerir);
  gtk::aoClicar(s.sugerir, [fraco] {
    if (auto p = fraco.lock()) base::disparar(sugerir(p), "sugerir respostas em Mensagens");
  });
  s.anexar = gtk::botaoDeIcone("mail-attachment-symbolic", "mensagens-anexar", t("Anexar"));
  gtk::aoClicar(s.anexar, [fraco] {
    if (auto p = fraco.lock()) base::disparar(anexar(p), "anexar em Mensagens");
  });
  for (GtkWidget* b : {s.cancelarNota, s.mencionar, s.sugerir, s.anexar}) {
    gtk_widget_set_valign(b, GTK_ALIGN_END);
    gtk_box_pack_start(GTK_BOX(barra), b, FALSE, FALSE, 0);
  }

  s.campoArea = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(s.campoArea, "mensagens-campo-area");
  s.emoji = gtk::botaoDeIcone("face-smile-symbolic", "mensagens-emoji", t("Emoji"));
  gtk_widget_set_valign(s.emoji, GTK_ALIGN_END);
  gtk::aoClicar(s.emoji, [fraco] {
    if (auto p = fraco.lock()) base::disparar(escolherEmoji(p), "escolher um emoji");
  });
  gtk_box_pack_start(GTK_BOX(s.campoArea), s.emoji, FALSE, FALSE, 0);
  GtkWidget* sobre = gtk_overlay_new();
  s.campoRolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(s.campoRolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(s.campoRolagem), TRUE);
  // One line to six, growing with the text.
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(s.campoRolagem), 22);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(s.campoRolagem), 6 * 20 + 8);
  s.campo = gtk_text_view_new();
  nomear(s.campo, "mensagens-campo", t("Mensagem"));
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(s.campo), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_input_hints(GTK_TEXT_VIEW(s.campo), GTK_INPUT_HINT_UPPERCASE_SENTENCES);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(s.campo), 4);
  gtk_text_view_set_bottom_margin(GTK_TEXT_VIEW(s.campo), 4);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(s.campo), 6);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(s.campo), FALSE);
  gtk_container_add(GTK_CONTAINER(s.campoRolagem), s.campo);
  gtk_container_add(GTK_CONTAINER(sobre), s.campoRolagem);
  s.dica = gtk_label_new(t("Mensagem"));
  gtk_widget_set_name(s.dica, "mensagens-campo-dica");
  gtk_widget_set_halign(s.dica, GTK_ALIGN_START);
  gtk_widget_set_valign(s.dica, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_start(s.dica, 8);
  estilizar(s.dica, "label { color: alpha(@theme_fg_color, 0.5); }");
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), s.dica);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), s.dica, TRUE);
  gtk_box_pack_start(GTK_BOX(s.campoArea), sobre, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(barra), s.campoArea, TRUE, TRUE, 0);

  s.gravando = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  nomear(s.gravando, "mensagens-gravando", t("Gravando"));
  GtkWidget* ponto = gtk_label_new("●");
  gtk_style_context_add_class(gtk_widget_get_style_context(ponto), "mensagens-ponto-gravando");
  s.gravandoTempo = gtk_label_new("");
  gtk_widget_set_name(s.gravandoTempo, "mensagens-gravando-tempo");
  gtk_label_set_xalign(GTK_LABEL(s.gravandoTempo), 0);
  GtkWidget* cancelar = gtk_button_new_with_label(t("Cancelar"));
  nomear(cancelar, "mensagens-gravando-cancelar", t("Cancelar"));
  gtk_button_set_relief(GTK_BUTTON(cancelar), GTK_RELIEF_NONE);
  gtk::aoClicar(cancelar, [fraco] {
    if (auto p = fraco.lock()) base::disparar(pararGravacao(p, false), "cancelar o áudio de Mensagens");
  });
  gtk_box_pack_start(GTK_BOX(s.gravando), ponto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.gravando), s.gravandoTempo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(s.gravando), cancelar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), s.gravando, TRUE, TRUE, 0);

  s.botaoEnviar = gtk_button_new();
  s.iconeEnviar = gtk_image_new_from_icon_name("mail-send-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_container_add(GTK_CONTAINER(s.botaoEnviar), s.iconeEnviar);
  gtk_style_context_add_class(gtk_widget_get_style_context(s.botaoEnviar), "suggested-action");
  gtk_style_context_add_class(gtk_widget_get_style_context(s.botaoEnviar), "circular");
  gtk_widget_set_valign(s.botaoEnviar, GTK_ALIGN_END);
  nomear(s.botaoEnviar, "mensagens-enviar", t("Enviar"));
  gtk::aoClicar(s.botaoEnviar, [fraco] {
    auto p = fraco.lock();
    if (!p) return;
    if (std::string(gtk_widget_get_name(p->botaoEnviar)) == "mensagens-microfone")
      alternarGravacao(p);
    else
      enviar(p);
  });
  gtk_box_pack_start(GTK_BOX(barra), s.botaoEnviar, FALSE, FALSE, 0);

  // Files pasted or dropped on the area join the pending ones.
  CamposDaEntradaDesktop campos;
  campos.foco = s.campo;
  campos.child = barra;
  campos.prepararAnexos = [fraco](std::vector<ArquivoDeEntrada> arquivos) {
    return prepararDoFraco(fraco, std::move(arquivos));
  };
  campos.habilitado = [fraco] {
    auto p = fraco.lock();
    return p && !p->enviando && !gravandoAgora(*p);
  };
  campos.aoColarTexto = [fraco] {
    if (auto p = fraco.lock()) digitou(p);
  };
  campos.identidade = [fraco] {
    auto p = fraco.lock();
    if (!p || !p->ctx->sessaoAtual()) return std::string();
    return p->ctx->controle->alvo().contaZerezi + "|" + p->ctx->caixaId + "|" + p->ctx->conversaId;
  };
  GtkWidget* entrada = EntradaDesktop(std::move(campos));
  gtk_box_pack_end(GTK_BOX(s.compor), entrada, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.raiz), s.compor, FALSE, FALSE, 0);
  // Shown now; from here on only atualizar decides what of this shows.
  gtk_widget_show_all(s.raiz);
  for (GtkWidget* w : {s.soVer, s.fechada, s.compor, s.anexos, s.faixaNota, s.citando, s.rascunhoIa,
                       s.sugestoesRolagem, s.cancelarNota, s.mencionar, s.sugerir, s.sugerirGiro, s.anexar,
                       s.campoArea, s.dica, s.gravando, s.enviarModelo, s.fechadaNota, s.fechadaBotoes}) {
    gtk_widget_set_no_show_all(w, TRUE);
    gtk_widget_hide(w);
  }

  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(s.campo));
  auto* dono = new std::weak_ptr<Estado>(e);
  s.aoMudar = g_signal_connect_data(
      buffer, "changed", G_CALLBACK(+[](GtkTextBuffer*, gpointer d) {
        if (auto p = static_cast<std::weak_ptr<Estado>*>(d)->lock()) {
          gtk_widget_set_visible(p->dica, textoDoCampo(*p).empty());
          digitou(p);
        }
      }),
      dono, +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Estado>*>(d); }, GConnectFlags(0));
  auto* dono2 = new std::weak_ptr<Estado>(e);
  g_signal_connect_data(
      s.campo, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* ev, gpointer d) -> gboolean {
        if (ev->keyval != GDK_KEY_Return && ev->keyval != GDK_KEY_KP_Enter && ev->keyval != GDK_KEY_ISO_Enter)
          return FALSE;
        const guint mods = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK;
        if (ev->state & mods) return FALSE;
        if (auto p = static_cast<std::weak_ptr<Estado>*>(d)->lock()) enviar(p);
        return TRUE;
      }),
      dono2, +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Estado>*>(d); }, GConnectFlags(0));
}

void encerrar(const P& e) {
  if (e->encerrado) return;
  e->encerrado = true;
  if (e->ouvinte && *e->ctx->viva && e->ctx->controle) e->ctx->controle->removerOuvinte(std::exchange(e->ouvinte, 0));
  cancelarTimerRascunho(*e);
  if (e->ctx->sessaoAtual()) {
    ControleConversaMensagens* controle = e->ctx->controle;
    auto s = salvarRascunho(e);
    auto registrar = [](std::shared_ptr<Salvamento> s, ControleConversaMensagens* controle,
                        Ctx ctx) -> base::Tarefa<void> {
      co_await s->feito.esperar();
      if (!s->erro || !*ctx->viva) co_return;
      auto pedido = controle->registrarFalhaRascunho();
      co_await std::move(pedido);
    };
    base::disparar(registrar(s, controle, e->ctx), "registrar a falha do rascunho");
  }
  abandonarGravacao(*e);
}

} // namespace compositor_da_conversa_detalhe

GtkWidget* CompositorDaConversa(std::shared_ptr<ContextoConversaMensagens> contexto) {
  using namespace compositor_da_conversa_detalhe;
  auto e = std::make_shared<Estado>();
  e->ctx = std::move(contexto);
  montar(e);
  GtkWidget* raiz = e->raiz;
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-compositor", new P(e), [](gpointer d) {
    auto* p = static_cast<P*>(d);
    encerrar(*p);
    *(*p)->viva = false;
    delete p;
  });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     if (P* p = donoDe(w)) {
                       encerrar(*p);
                       *(*p)->viva = false;
                     }
                   }),
                   nullptr);
  if (e->ctx->controle) {
    std::weak_ptr<Estado> fraco = e;
    e->ouvinte = e->ctx->controle->adicionarOuvinte([fraco] {
      auto p = fraco.lock();
      if (!p || !*p->viva || p->encerrado) return;
      if (!p->ctx->sessaoAtual()) {
        mudouSessao(*p);
        return;
      }
      atualizar(*p);
    });
  }
  gtk_widget_show(raiz);
  adotarRascunho(*e);
  atualizar(*e);
  return raiz;
}

void atualizarCompositor(GtkWidget* compositor) {
  using namespace compositor_da_conversa_detalhe;
  P* p = compositor ? donoDe(compositor) : nullptr;
  if (!p || (*p)->encerrado || !*(*p)->viva) return;
  Estado& e = **p;
  if (!leituraAtual(e)) return;
  adotarRascunho(e);
  atualizar(e);
}

void focarCompositor(GtkWidget* compositor) {
  using namespace compositor_da_conversa_detalhe;
  P* p = compositor ? donoDe(compositor) : nullptr;
  if (!p || (*p)->encerrado || !*(*p)->viva) return;
  if (gtk_widget_get_visible((*p)->campoArea)) gtk_widget_grab_focus((*p)->campo);
}

void encerrarCompositor(GtkWidget* compositor) {
  using namespace compositor_da_conversa_detalhe;
  if (P* p = compositor ? donoDe(compositor) : nullptr) encerrar(*p);
}

} // namespace zerezi
