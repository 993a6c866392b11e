#include "mensagens/telas/conversa_mensagens.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <unordered_map>
#include <utility>

#include "app/desktop/abrir_janela_flutuante.hpp"
#include "app/estado/nucleo/processo.hpp"
#include "base/texto.hpp"
#include "mensagens/canais/chat_do_site_notificacoes.hpp"
#include "mensagens/controle/controle_conversa_local.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/acoes_conversa_textos.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/telas/balao_de_mensagem.hpp"
#include "mensagens/telas/barra_acoes_conversa.hpp"
#include "mensagens/telas/cabecalho_da_conversa.hpp"
#include "mensagens/telas/atendimento_da_conversa.hpp"
#include "mensagens/telas/compositor_da_conversa.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "mensagens/telas/conversa_mensagens_acoes.hpp"
#include "mensagens/telas/conversa_mensagens_regras.hpp"
#include "mensagens/telas/midia_do_balao.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/conversa_entre_pessoas.hpp"
#include "ui/galeria/visualizador_midia.hpp"
#include "ui/pecas/faixas_de_informacao.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace vista_da_conversa_detalhe {

using acoes_conversa_textos::textoAcaoMensagem;

namespace cm = conversa_mensagens;

// The header's notifications button of an own website chat: the chat's id is
// the inbox id after "site:". The controller runs it inside its session.
base::Tarefa<void> notificacoesDoSite(std::weak_ptr<ContextoConversaMensagens> fraco, std::string caixaId) {
  auto c = fraco.lock();
  if (!c || !c->tela || caixaId.size() <= 5) co_return;
  auto abrir = chat_do_site::abrirNotificacoesDoChatSite(c->tela, caixaId.substr(5));
  c.reset();
  co_await std::move(abrir);
}

struct Vista {
  std::shared_ptr<ContextoConversaMensagens> c = std::make_shared<ContextoConversaMensagens>();
  std::optional<std::string> acaoInicial;
  std::uint64_t geracao = 0; // of the reads; a newer one wins
  bool primeiraEmCurso = false;
  bool aberta = false; // the first read came and the conversation was marked open
  bool carregandoAntigas = false;
  bool temAntigas = false;
  std::int64_t naoLidasAoAbrir = 0;
  std::optional<std::string> primeiraNaoLida;
  bool encerrada = false; // custody lost: the placeholder shows
  std::uint64_t ouvinte = 0;
  guint tique = 0;

  GtkWidget* raiz = nullptr;
  GtkWidget* conteudo = nullptr;
  GtkWidget* faixas = nullptr;
  // The parts that draw from the read conversation and the busy mark, made
  // once and alive as long as the view; they follow only the controller.
  GtkWidget* cabecalho = nullptr;
  GtkWidget* barra = nullptr;
  GtkWidget* atendimento = nullptr; // the desk panel, in the compose area
  GtkWidget* fixada = nullptr;
  GtkWidget* corpo = nullptr; // a stack: loading, thread
  GtkWidget* fio = nullptr;
  GtkWidget* linha = nullptr; // the person-to-person thread
  GtkWidget* atividade = nullptr;
  GtkWidget* compositor = nullptr;
  GtkWidget* erro = nullptr;
  GtkWidget* semSessao = nullptr;

  bool viva() const { return c->viva && *c->viva; }
  bool sessaoAtual() const { return c->sessaoAtual(); }
};

void nomear(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  if (!acessivel.empty()) atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

std::int64_t agora() { return static_cast<std::int64_t>(g_get_real_time() / G_USEC_PER_SEC); }

void mostrarErro(Vista& v, const std::string& texto) {
  gtk_label_set_text(GTK_LABEL(v.erro), texto.c_str());
  gtk_widget_set_visible(v.erro, !texto.empty());
}

// The widget named `nome` under `raiz`.
GtkWidget* acharPorNome(GtkWidget* raiz, const std::string& nome) {
  if (!raiz) return nullptr;
  if (nome == gtk_widget_get_name(raiz)) return raiz;
  if (!GTK_IS_CONTAINER(raiz)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(raiz));
  GtkWidget* r = nullptr;
  for (GList* l = filhos; l && !r; l = l->next) r = acharPorNome(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return r;
}

void focar(Vista& v) {
  if (v.c->focarCompositor) v.c->focarCompositor();
}

// What the bubble of `m` may offer, by the inbox's rules.
AcoesDoBalao acoesDoBalao(Vista& v, const MensagemMsg& m) {
  auto& c = *v.c;
  const std::optional<ContaMensageiro> conta = c.conta();
  const Mensageiros::Ptr mensageiro = c.mensageiro();
  const PermissoesDoBalao pode =
      permissoesDoBalao(m, conta && conta->possoResponder(), mensageiro.get(), conta ? &*conta : nullptr,
                        c.conversa ? c.conversa->janelaS(agora()) : 0, c.siteChatwoot());
  std::weak_ptr<ContextoConversaMensagens> fraco = v.c;
  Vista* p = &v;
  AcoesDoBalao a;
  if (pode.responder)
    a.responder = [fraco, m] {
      if (auto ctx = fraco.lock(); ctx && ctx->responder) ctx->responder(m);
    };
  if (pode.fixar)
    a.fixar = [fraco, m] {
      if (auto ctx = fraco.lock(); ctx && ctx->fixar) ctx->fixar(m);
    };
  if (pode.encaminhar)
    a.encaminhar = [fraco, m] {
      if (auto ctx = fraco.lock()) base::disparar(cm::encaminhar(ctx, m), "encaminhar a mensagem");
    };
  if (pode.reagir) {
    auto reagir = [fraco, m, p](std::optional<largura::Ponto> ponto) {
      auto ctx = fraco.lock();
      if (!ctx || !*ctx->viva) return;
      GtkWidget* balao = acharPorNome(p->linha, "msg-" + m.id);
      base::disparar(cm::reagir(ctx, m, balao, ponto), "reagir à mensagem");
    };
    a.reagir = [reagir] { reagir(std::nullopt); };
    a.reagirNoPonto = [reagir](largura::Ponto ponto) { reagir(ponto); };
  }
  if (pode.verificarEnvio)
    a.verificarEnvio = [fraco, m] {
      if (auto ctx = fraco.lock()) base::disparar(cm::verificarEnvio(ctx, m), "verificar o envio");
    };
  return a;
}

base::Tarefa<void> carregarAntigas(Vista* v, std::shared_ptr<ContextoConversaMensagens> c);

// The banners, the pinned strip and the live-activity line follow every change.
void refazerFaixas(Vista& v) {
  auto& c = *v.c;
  gtk::esvaziar(v.faixas);
  gtk::esvaziar(v.fixada);
  if (!v.sessaoAtual()) {
    gtk_label_set_text(GTK_LABEL(v.atividade), "");
    gtk_widget_hide(v.atividade);
    return;
  }
  const bool podeDevolver = c.podeResponder() && !c.ocupada;
  for (const auto& f : cm::faixasDaConversa(c.operacional(), c.caixaId, c.conversa, podeDevolver, agora())) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    if (!f.chave.empty()) nomear(linha, f.chave, f.texto);
    else nomear(linha, "mensagens-faixa-janela", f.texto);
    CamposDaFaixaDeInformacao campos;
    campos.icone = f.icone;
    campos.texto = f.texto;
    campos.cor = f.chave == "mensagens-faixa-precisa" ? 0xFFD97706 : 0xFF2563EB;
    GtkWidget* faixa = FaixaDeInformacao::criar(campos);
    gtk_box_pack_start(GTK_BOX(linha), faixa, TRUE, TRUE, 0);
    if (f.devolver) {
      GtkWidget* b = gtk_button_new_with_label(t("Devolver à IA"));
      nomear(b, "mensagens-faixa-devolver", t("Devolver à IA"));
      gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
      // Clear of the pane's edge, as the header's buttons are.
      gtk_widget_set_margin_end(b, 12);
      auto ctx = v.c;
      gtk::aoClicar(b, [ctx] {
        if (ctx->devolver) ctx->devolver();
      });
      gtk_box_pack_start(GTK_BOX(linha), b, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(v.faixas), linha, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(v.faixas);

  if (c.fixada && !c.fixada->conteudoOcultado()) {
    const MensagemMsg m = *c.fixada;
    GtkWidget* faixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_name(faixa, "mensagens-fixada-local");
    gtk_widget_set_margin_start(faixa, 12);
    gtk_widget_set_margin_end(faixa, 8);
    gtk_widget_set_margin_top(faixa, 4);
    gtk_widget_set_margin_bottom(faixa, 4);
    const std::string titulo = textoAcaoMensagem("Fixada neste aparelho");
    GtkWidget* abrir = gtk_button_new();
    nomear(abrir, "mensagens-fixada-abrir", titulo + ": " + m.previa());
    gtk_button_set_relief(GTK_BUTTON(abrir), GTK_RELIEF_NONE);
    GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("view-pin-symbolic", GTK_ICON_SIZE_BUTTON), FALSE,
                       FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* t1 = gtk_label_new(titulo.c_str());
    gtk_widget_set_name(t1, "mensagens-fixada-titulo");
    gtk_label_set_xalign(GTK_LABEL(t1), 0);
    estilizar(t1, "label { font-size: 11px; font-weight: 700; }");
    GtkWidget* t2 = gtk_label_new(m.previa().c_str());
    gtk_widget_set_name(t2, "mensagens-fixada-previa");
    gtk_label_set_xalign(GTK_LABEL(t2), 0);
    gtk_label_set_single_line_mode(GTK_LABEL(t2), TRUE);
    gtk_label_set_ellipsize(GTK_LABEL(t2), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(textos), t1, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(textos), t2, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(dentro), textos, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(abrir), dentro);
    gtk_box_pack_start(GTK_BOX(faixa), abrir, TRUE, TRUE, 0);
    auto ctx = v.c;
    gtk::aoClicar(abrir, [ctx, m] { base::disparar(cm::mostrarFixada(ctx, m), "mostrar a mensagem fixada"); });
    const std::string desafixar = textoAcaoMensagem("Desafixar neste aparelho");
    GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", "mensagens-fixada-desafixar", desafixar.c_str());
    gtk_widget_set_valign(fechar, GTK_ALIGN_CENTER);
    gtk::aoClicar(fechar, [ctx, m] {
      if (ctx->fixar) ctx->fixar(m);
    });
    gtk_box_pack_start(GTK_BOX(faixa), fechar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(v.fixada), faixa, FALSE, FALSE, 0);
    gtk_widget_show_all(v.fixada);
  }

  const cm::AtividadeAoVivo a = c.atividadeAoVivo();
  gtk_label_set_text(GTK_LABEL(v.atividade), a.texto.c_str());
  atk_object_set_name(gtk_widget_get_accessible(v.atividade), a.texto.c_str());
  gtk_widget_set_visible(v.atividade, !a.texto.empty());
}

// The thread from the loaded messages.
// Everything a bubble is drawn from, so an unchanged one is kept: the
// message, the one it quotes, the pin, the conversation's name and what the
// person may do with it now.
std::string assinaturaDoBalao(Vista& v, const MensagemMsg& m, const MensagemMsg* citada) {
  auto& c = *v.c;
  const std::optional<ContaMensageiro> conta = c.conta();
  const Mensageiros::Ptr mensageiro = c.mensageiro();
  const PermissoesDoBalao pode =
      permissoesDoBalao(m, conta && conta->possoResponder(), mensageiro.get(), conta ? &*conta : nullptr,
                        c.conversa ? c.conversa->janelaS(agora()) : 0, c.siteChatwoot());
  std::string k;
  auto campo = [&k](const std::string& x) {
    k += x;
    k += '\x1f';
  };
  auto marca = [&k](bool x) { k += x ? '1' : '0'; };
  for (const MensagemMsg* x : {&m, citada}) {
    if (!x) {
      k += '\x1d';
      continue;
    }
    for (const std::string* f : {&x->id, &x->origem, &x->tipo, &x->texto, &x->midiaId, &x->midiaMime, &x->midiaNome,
                                 &x->status, &x->erro, &x->respondeA, &x->reacao, &x->minhaReacao, &x->porId,
                                 &x->porNome, &x->autorTipo})
      campo(*f);
    campo(std::to_string(x->ts) + ":" + std::to_string(x->midiaTamanho) + ":" +
          std::to_string(std::hash<std::string>{}(x->midiaMiniatura)));
    for (bool b : {x->minha, x->interna, x->voz, x->pelaIa, x->ocultada}) marca(b);
    k += '\x1d';
  }
  campo(c.conversa ? c.conversa->nome() : std::string());
  marca(c.conversa && !c.conversa->fixadaLocal.empty() && c.conversa->fixadaLocal == m.id);
  for (bool b : {pode.responder, pode.fixar, pode.encaminhar, pode.reagir, pode.verificarEnvio}) marca(b);
  return k;
}

void refazerFio(Vista& v) {
  auto& c = *v.c;
  OpcoesDaConversaEntrePessoas o;
  std::unordered_map<std::string, const MensagemMsg*> porId;
  porId.reserve(c.mensagens.size());
  for (const auto& m : c.mensagens) porId.emplace(m.id, &m);
  for (const auto& m : c.mensagens) {
    ItemDaConversa item = cm::itemDaMensagem(m, c.conversaId);
    const MensagemMsg* citada = nullptr;
    if (!m.respondeA.empty())
      if (auto it = porId.find(m.respondeA); it != porId.end()) citada = it->second;
    item.assinatura = assinaturaDoBalao(v, m, citada);
    o.itens.push_back(std::move(item));
  }
  Vista* p = &v;
  o.construirItem = [p](std::size_t i, bool bloco) -> GtkWidget* {
    auto& c = *p->c;
    if (i >= c.mensagens.size()) return nullptr;
    DadosDoBalao d;
    d.mensagem = c.mensagens[i];
    d.iniciaBloco = bloco;
    d.nomeDaConversa = c.conversa ? c.conversa->nome() : std::string();
    d.fixada = c.conversa && !c.conversa->fixadaLocal.empty() && c.conversa->fixadaLocal == d.mensagem.id;
    if (!d.mensagem.respondeA.empty())
      for (const auto& outra : c.mensagens)
        if (outra.id == d.mensagem.respondeA) d.citada = outra;
    AcoesDoBalao a = acoesDoBalao(*p, d.mensagem);
    return BalaoDeMensagem(p->c, std::move(d), std::move(a));
  };
  if (v.temAntigas) {
    const char* texto = t("Mensagens anteriores");
    GtkWidget* b = gtk_button_new_with_label(texto);
    nomear(b, "mensagens-anteriores", texto);
    gtk_widget_set_halign(b, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_bottom(b, 8);
    gtk::aoClicar(b, [p] { base::disparar(carregarAntigas(p, p->c), "mensagens anteriores da conversa"); });
    o.topo = b;
  }
  GtkWidget* vazio = gtk_label_new(t("Nenhuma mensagem neste aparelho ainda."));
  gtk_widget_set_name(vazio, "mensagens-fio-vazio");
  gtk_widget_set_margin_top(vazio, 40);
  o.vazio = vazio;
  o.primeiraNaoLida = v.primeiraNaoLida.value_or("");
  o.naoLidas = static_cast<int>(v.naoLidasAoAbrir);
  definirConversaEntrePessoas(v.linha, std::move(o));
}

// The desk panel's inputs as the view has them now. A bridged website chat
// has no desk; the port is the controller's, while it serves.
EntradasAtendimentoDaConversa entradasDoAtendimento(Vista& v) {
  auto& c = *v.c;
  EntradasAtendimentoDaConversa e;
  e.conta = c.caixaId;
  e.conversa = c.conversaId;
  if (c.controle && c.sessaoAtual() && !c.siteChatwoot()) {
    try {
      e.porta = &c.controle->atendimento();
    } catch (...) {
      e.porta = nullptr;
    }
  }
  e.composer = v.compositor ? campoDoCompositor(v.compositor) : nullptr;
  e.emNota = c.modoNota;
  e.podeResponder = c.podeResponder();
  GtkWidget* compositor = v.compositor;
  e.registrarMencao = [compositor](std::string id, std::string mencao) {
    registrarMencaoNoCompositor(compositor, id, mencao);
  };
  e.limparMencoes = [compositor] { limparMencoesDoCompositor(compositor); };
  e.guarda = v.c;
  return e;
}

void refazerAtendimento(Vista& v) {
  if (!v.atendimento) return;
  auto e = entradasDoAtendimento(v);
  // Custody lost keeps the port it had: that port answers as not current.
  if (!e.porta) e.porta = portaDoAtendimento(v.atendimento);
  try {
    atualizarAtendimentoDaConversa(v.atendimento, std::move(e));
  } catch (const std::exception& erro) {
    g_warning("[mensagens] painel de atendimento: %s", erro.what());
  }
}

void refazer(Vista& v) {
  if (!v.viva()) return;
  const bool atual = v.sessaoAtual();
  gtk_widget_set_visible(v.conteudo, atual);
  gtk_widget_set_visible(v.semSessao, !atual);
  refazerFaixas(v);
  // The composer follows custody too: it empties itself once it is lost.
  if (v.compositor) atualizarCompositor(v.compositor);
  if (!atual) return;
  gtk_stack_set_visible_child_name(GTK_STACK(v.corpo), v.c->carregada ? "fio" : "carregando");
  // A read or the busy mark changed what they show; nothing else tells them.
  for (GtkWidget* parte : {v.cabecalho, v.barra}) refrescarParteDaConversa(parte);
  refazerAtendimento(v);
}

// Custody lost: nothing of the conversation stays, in the view or its parts.
void mudouSessao(Vista& v) {
  auto& c = *v.c;
  v.encerrada = true;
  if (c.controle) c.controle->pararDigitacao();
  c.mensagens.clear();
  c.conversa.reset();
  c.fixada.reset();
  c.respondendo.reset();
  c.carregada = false;
  c.revisao = -1;
  c.ocupada = false;
  c.modoNota = false;
  v.temAntigas = false;
  v.naoLidasAoAbrir = 0;
  v.primeiraNaoLida.reset();
  ++v.geracao;
  mostrarErro(v, "");
  refazerFio(v);
  refazer(v);
}

base::Tarefa<void> recarregar(Vista* v, std::shared_ptr<ContextoConversaMensagens> c, bool primeira) {
  if (!*c->viva) co_return;
  if (!c->sessaoAtual()) {
    mudouSessao(*v);
    co_return;
  }
  const std::uint64_t geracao = ++v->geracao;
  const int limite = cm::limiteDaLeitura(primeira, c->mensagens.size());
  if (primeira) v->primeiraEmCurso = true;
  std::optional<LeituraConversaMensagens> leitura;
  const std::int64_t iniciada = g_get_monotonic_time();
  try {
    auto t = c->controle->ler(limite);
    leitura = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (!*c->viva) co_return;
    if (primeira) v->primeiraEmCurso = false;
    if (!c->sessaoAtual()) {
      mudouSessao(*v);
      co_return;
    }
    throw;
  }
  if (!*c->viva) co_return;
  if (primeira) v->primeiraEmCurso = false;
  if (!c->sessaoAtual()) {
    mudouSessao(*v);
    co_return;
  }
  if (!leitura) {
    if (primeira) mostrarErro(*v, t("Não foi possível abrir as mensagens."));
    co_return;
  }
  // A later read started meanwhile and will bring newer data; the first one
  // still sets what the opening alone knows.
  const bool antiga = geracao != v->geracao;
  if (primeira) {
    v->naoLidasAoAbrir = leitura->conversa ? leitura->conversa->naoLidas : 0;
    v->primeiraNaoLida = cm::primeiraNaoLida(leitura->mensagens, v->naoLidasAoAbrir);
    v->temAntigas = leitura->mensagens.size() >= static_cast<std::size_t>(cm::kPaginaDaConversa);
  }
  if (antiga && c->carregada) co_return;
  v->encerrada = false;
  c->revisao = static_cast<std::int64_t>(leitura->revisao);
  c->leituraIniciadaEm = iniciada;
  c->fixada = std::move(leitura->fixada);
  c->conversa = std::move(leitura->conversa);
  // A read that started before an older page came in must not drop it.
  std::vector<MensagemMsg> lidas = std::move(leitura->mensagens);
  if (!primeira && lidas.size() >= static_cast<std::size_t>(limite) && !lidas.empty()) {
    std::vector<MensagemMsg> juntas;
    for (auto& m : c->mensagens) {
      if (m.ts >= lidas.front().ts) break;
      juntas.push_back(std::move(m));
    }
    juntas.insert(juntas.end(), std::make_move_iterator(lidas.begin()), std::make_move_iterator(lidas.end()));
    lidas = std::move(juntas);
  }
  c->mensagens = std::move(lidas);
  c->carregada = true;
  mostrarErro(*v, "");
  refazerFio(*v);
  refazer(*v);
}

base::Tarefa<void> carregarAntigas(Vista* v, std::shared_ptr<ContextoConversaMensagens> c) {
  if (!*c->viva || !c->sessaoAtual() || c->mensagens.empty() || v->carregandoAntigas) co_return;
  v->carregandoAntigas = true;
  const std::int64_t antes = c->mensagens.front().ts;
  std::optional<LeituraConversaMensagens> leitura;
  try {
    auto t = c->controle->ler(cm::kPaginaDaConversa, antes);
    leitura = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (!*c->viva) co_return;
    v->carregandoAntigas = false;
    if (!c->sessaoAtual()) mudouSessao(*v);
    else mostrarErro(*v, textoDoErroDeMensagens(std::current_exception()));
    co_return;
  }
  if (!*c->viva) co_return;
  v->carregandoAntigas = false;
  if (!c->sessaoAtual()) {
    mudouSessao(*v);
    co_return;
  }
  if (!leitura) co_return;
  v->temAntigas = leitura->mensagens.size() >= static_cast<std::size_t>(cm::kPaginaDaConversa);
  std::vector<MensagemMsg> juntas = std::move(leitura->mensagens);
  juntas.insert(juntas.end(), std::make_move_iterator(c->mensagens.begin()),
                std::make_move_iterator(c->mensagens.end()));
  c->mensagens = std::move(juntas);
  // The rows above grow the thread: keep the message that was on top in place.
  GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(v->linha));
  const double deBaixo = gtk_adjustment_get_upper(a) - gtk_adjustment_get_value(a);
  refazerFio(*v);
  struct Volta {
    GtkAdjustment* a;
    double deBaixo;
  };
  g_object_ref(a);
  g_idle_add_full(
      G_PRIORITY_LOW,
      +[](gpointer d) -> gboolean {
        auto* volta = static_cast<Volta*>(d);
        gtk_adjustment_set_value(volta->a, gtk_adjustment_get_upper(volta->a) - volta->deBaixo);
        return G_SOURCE_REMOVE;
      },
      new Volta{a, deBaixo},
      +[](gpointer d) {
        auto* volta = static_cast<Volta*>(d);
        g_object_unref(volta->a);
        delete volta;
      });
  refazer(*v);
}

// First read, then the conversation is marked open and read: the marker
// keeps the unread count from before.
base::Tarefa<void> abrirComNaoLidas(Vista* v, std::shared_ptr<ContextoConversaMensagens> c) {
  try {
    auto t = recarregar(v, c, true);
    co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (*c->viva) mostrarErro(*v, textoDoErroDeMensagens(std::current_exception()));
    co_return;
  }
  if (!*c->viva || !c->sessaoAtual() || !c->carregada) co_return;
  v->aberta = true;
  // Changes noticed while the first read ran.
  if (static_cast<std::int64_t>(c->controle->revisao()) != c->revisao)
    base::disparar(recarregar(v, c, false), "reler a conversa de Mensagens");
  try {
    auto abertura = c->controle->abrir();
    co_await std::move(abertura);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // Read marks are best effort: the thread is on screen either way.
  }
  if (*c->viva && !c->sessaoAtual()) mudouSessao(*v);
}

base::Tarefa<void> lerEstadoSite(std::shared_ptr<ContextoConversaMensagens> c) {
  try {
    auto t = c->controle->lerEstadoSite();
    co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
  }
}

// A notice asked to answer or to take over: the inbox list may not be loaded
// yet, so it is refreshed first; a failed refresh carries nothing out.
base::Tarefa<void> acaoPeloAviso(Vista* v, std::shared_ptr<ContextoConversaMensagens> c, std::string acao) {
  if (!*c->viva) co_return;
  if (!c->controle->conta()) {
    try {
      auto t = c->controle->atualizarCaixa();
      co_await std::move(t);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      co_return;
    }
  }
  if (!*c->viva || !c->podeResponder()) co_return;
  if (acao == "responder") {
    focar(*v);
    co_return;
  }
  auto ctx = c;
  auto assumir = [ctx]() { return ctx->controle->assumir(); };
  auto t = cm::executarAcaoSite(c, assumir);
  co_await std::move(t);
}

void mudou(Vista& v) {
  if (!v.viva()) return;
  if (!v.sessaoAtual()) {
    if (!v.encerrada) mudouSessao(v);
    return;
  }
  // In custody only once the inbox list came (a notice's refresh): the
  // opening runs then, with its unread marker and read marks.
  if (!v.aberta && !v.primeiraEmCurso) base::disparar(abrirComNaoLidas(&v, v.c), "ler a conversa de Mensagens");
  else if (!v.primeiraEmCurso && static_cast<std::int64_t>(v.c->controle->revisao()) != v.c->revisao)
    base::disparar(recarregar(&v, v.c, false), "reler a conversa de Mensagens");
  refazer(v);
}

void terminar(Vista& v) {
  if (!v.viva()) return;
  auto& c = *v.c;
  if (v.tique && v.raiz) gtk_widget_remove_tick_callback(v.raiz, std::exchange(v.tique, 0));
  if (c.controle && v.ouvinte) c.controle->removerOuvinte(std::exchange(v.ouvinte, 0));
  if (c.controle) {
    c.controle->pararDigitacao();
    if (c.sessaoAtual()) {
      c.controle->fechar();
      c.controle->digitando(false);
    }
  }
  // The closing draft save goes while custody still holds.
  if (v.compositor) encerrarCompositor(v.compositor);
  *c.viva = false;
  c.refazer = nullptr;
  c.recarregar = nullptr;
  c.recarregarEEsperar = nullptr;
  c.responder = nullptr;
  c.focarCompositor = nullptr;
}

// The view's behaviours the parts reach through the context.
void ligarContexto(Vista& v) {
  Vista* p = &v;
  auto& c = *v.c;
  std::weak_ptr<ContextoConversaMensagens> fraco = v.c;
  c.refazer = [p] { refazer(*p); };
  c.recarregar = [p] { base::disparar(recarregar(p, p->c, false), "reler a conversa de Mensagens"); };
  c.recarregarEEsperar = [p]() { return recarregar(p, p->c, false); };
  c.executarAcaoSite = [fraco](std::function<base::Tarefa<void>()> acao) {
    if (auto ctx = fraco.lock()) base::disparar(cm::executarAcaoSite(ctx, std::move(acao)), "ação da conversa");
  };
  c.responder = [p](const MensagemMsg& m) {
    if (!p->sessaoAtual() || !p->c->podeResponder() || m.interna) return;
    p->c->respondendo = m;
    refazer(*p);
    focar(*p);
  };
  c.fixar = [fraco](const MensagemMsg& m) {
    if (auto ctx = fraco.lock()) base::disparar(cm::fixar(ctx, m), "fixar a mensagem");
  };
  c.editarEtiquetas = [fraco] {
    if (auto ctx = fraco.lock()) base::disparar(cm::editarEtiquetas(ctx), "etiquetas da conversa");
  };
  c.devolver = [fraco] {
    auto ctx = fraco.lock();
    if (!ctx || !ctx->executarAcaoSite) return;
    ControleConversaMensagens* controle = ctx->controle;
    ctx->executarAcaoSite([controle] { return controle->devolver(); });
  };
  c.assumir = [fraco] {
    auto ctx = fraco.lock();
    if (!ctx || !ctx->executarAcaoSite) return;
    ControleConversaMensagens* controle = ctx->controle;
    ctx->executarAcaoSite([controle] { return controle->assumir(); });
  };
}

void montar(Vista& v) {
  auto& c = *v.c;
  v.raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  nomear(v.raiz, "mensagens-conversa-view", t("Conversa"));
  c.tela = v.raiz;
  if (c.embutida) gtk_style_context_add_class(gtk_widget_get_style_context(v.raiz), "mensagens-conversa-embutida");
  v.conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_no_show_all(v.conteudo, TRUE);
  gtk_box_pack_start(GTK_BOX(v.raiz), v.conteudo, TRUE, TRUE, 0);

  GtkWidget* cabecalho = cabecalhoDaConversa(v.c);
  Vista* p = &v;
  gtk_box_pack_start(GTK_BOX(v.conteudo), cabecalho, FALSE, FALSE, 0);
  v.cabecalho = cabecalho;
  v.barra = barraAcoesConversa(v.c);
  gtk_box_pack_start(GTK_BOX(v.conteudo), v.barra, FALSE, FALSE, 0);
  // The service desk's summary, until the desk has a panel of its own.
  gtk_box_pack_start(GTK_BOX(v.conteudo), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  v.faixas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(v.faixas, "mensagens-faixas");
  gtk_box_pack_start(GTK_BOX(v.conteudo), v.faixas, FALSE, FALSE, 0);
  v.fixada = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(v.conteudo), v.fixada, FALSE, FALSE, 0);

  v.corpo = gtk_stack_new();
  gtk_widget_set_vexpand(v.corpo, TRUE);
  GtkWidget* giro = gtk_spinner_new();
  nomear(giro, "mensagens-carregando", t("Conversa"));
  gtk_spinner_start(GTK_SPINNER(giro));
  gtk_widget_set_halign(giro, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(giro, GTK_ALIGN_CENTER);
  gtk_stack_add_named(GTK_STACK(v.corpo), giro, "carregando");
  v.fio = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  nomear(v.fio, "mensagens-fio", t("Mensagens"));
  v.linha = ConversaEntrePessoas({});
  nomear(v.linha, "mensagens-linha-" + c.caixaId + "-" + c.conversaId, t("Mensagens"));
  gtk_box_pack_start(GTK_BOX(v.fio), v.linha, TRUE, TRUE, 0);
  // A medium opened from a bubble pages through the conversation's media.
  {
    std::weak_ptr<ContextoConversaMensagens> fraco = v.c;
    galeria::definirEscopoGaleriaDeMidia(v.linha, [fraco] {
      std::vector<galeria::MidiaVisualizavel> itens;
      auto ctx = fraco.lock();
      if (!ctx || !ctx->sessaoAtual()) return itens;
      for (const auto& m : ctx->mensagens)
        if (!m.midiaId.empty() && !m.conteudoOcultado()) itens.push_back(midiaDaMensagem(m, ctx->controle));
      return itens;
    });
  }
  // Scrolled to the top with more to show: the next older page.
  g_signal_connect(v.linha, "edge-reached", G_CALLBACK(+[](GtkScrolledWindow*, GtkPositionType pos, gpointer d) {
                     auto* vista = static_cast<Vista*>(d);
                     if (pos == GTK_POS_TOP && vista->temAntigas && vista->viva())
                       base::disparar(carregarAntigas(vista, vista->c), "mensagens anteriores da conversa");
                   }),
                   p);
  v.atividade = gtk_label_new("");
  gtk_widget_set_name(v.atividade, "mensagens-atividade");
  gtk_label_set_xalign(GTK_LABEL(v.atividade), 0);
  gtk_widget_set_margin_start(v.atividade, 16);
  estilizar(v.atividade, "label { font-size: 12px; font-style: italic; color: alpha(@theme_fg_color, 0.7); }");
  gtk_widget_set_no_show_all(v.atividade, TRUE);
  gtk_box_pack_start(GTK_BOX(v.fio), v.atividade, FALSE, FALSE, 2);
  gtk_stack_add_named(GTK_STACK(v.corpo), v.fio, "fio");
  gtk_box_pack_start(GTK_BOX(v.conteudo), v.corpo, TRUE, TRUE, 0);

  v.erro = gtk_label_new("");
  gtk_widget_set_name(v.erro, "mensagens-erro");
  gtk_label_set_line_wrap(GTK_LABEL(v.erro), TRUE);
  gtk_label_set_xalign(GTK_LABEL(v.erro), 0);
  gtk_widget_set_margin_start(v.erro, 14);
  gtk_widget_set_margin_end(v.erro, 14);
  estilizar(v.erro, "label { color: #DC2626; }");
  gtk_widget_set_no_show_all(v.erro, TRUE);
  gtk_box_pack_start(GTK_BOX(v.conteudo), v.erro, FALSE, FALSE, 0);

  v.compositor = CompositorDaConversa(v.c);
  GtkWidget* compositor = v.compositor;
  mencoesPeloPainel(compositor);
  v.atendimento = AtendimentoDaConversa(entradasDoAtendimento(v));
  gtk_box_pack_start(GTK_BOX(v.conteudo), v.atendimento, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(v.conteudo), compositor, FALSE, FALSE, 0);
  c.focarCompositor = [compositor] { focarCompositor(compositor); };
  for (GtkWidget* w : {cabecalho, v.faixas, v.fixada, v.corpo, compositor}) gtk_widget_show_all(w);
  gtk_widget_show(v.corpo);

  v.semSessao = gtk_label_new(t("Nenhuma mensagem neste aparelho ainda."));
  gtk_widget_set_name(v.semSessao, "mensagens-conversa-sem-sessao");
  gtk_label_set_line_wrap(GTK_LABEL(v.semSessao), TRUE);
  gtk_label_set_justify(GTK_LABEL(v.semSessao), GTK_JUSTIFY_CENTER);
  gtk_widget_set_halign(v.semSessao, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(v.semSessao, GTK_ALIGN_CENTER);
  gtk_widget_set_no_show_all(v.semSessao, TRUE);
  gtk_box_pack_start(GTK_BOX(v.raiz), v.semSessao, TRUE, TRUE, 0);
}

// The notice's action runs once the view has drawn its first frame.
gboolean aposPrimeiroQuadro(GtkWidget*, GdkFrameClock*, gpointer d) {
  auto* v = static_cast<Vista*>(d);
  v->tique = 0;
  if (v->viva() && v->acaoInicial) {
    const std::string acao = *std::exchange(v->acaoInicial, std::nullopt);
    base::disparar(acaoPeloAviso(v, v->c, acao), "ação pedida pelo aviso");
  }
  return G_SOURCE_REMOVE;
}

} // namespace vista_da_conversa_detalhe

std::shared_ptr<ContextoConversaMensagens> contextoDaConversaView(GtkWidget* vista) {
  if (!vista) return nullptr;
  auto* v = static_cast<vista_da_conversa_detalhe::Vista*>(g_object_get_data(G_OBJECT(vista), "zerezi-vista-da-conversa"));
  return v ? v->c : nullptr;
}

AbridorDeJanelaDeMensagens& abridorDeJanelaDeMensagens() {
  static auto* a = new AbridorDeJanelaDeMensagens();
  return *a;
}

GtkWidget* ConversaMensagensView(const std::string& caixaId, const std::string& conversaId,
                                 OpcoesDaConversaView opcoes) {
  using namespace vista_da_conversa_detalhe;
  auto v = std::make_unique<Vista>();
  auto& c = *v->c;
  c.caixaId = caixaId;
  c.conversaId = conversaId;
  c.embutida = opcoes.embutida;
  if (opcoes.acaoInicial == "responder" || opcoes.acaoInicial == "assumir") v->acaoInicial = opcoes.acaoInicial;
  c.controle = opcoes.controle;
  if (!c.controle) {
    OpcoesControleLocal o;
    o.fonteDaConta = opcoes.fonteDaConta;
    c.controleProprio = std::shared_ptr<ControleConversaMensagens>(
        new ControleConversaLocal([fraco = std::weak_ptr<ContextoConversaMensagens>(v->c),
                                   caixaId] { return notificacoesDoSite(fraco, caixaId); },
                                  caixaId, conversaId, o),
        [](ControleConversaMensagens* p) {
          p->dispose();
          delete p;
        });
    c.controle = c.controleProprio.get();
  }
  const auto& alvo = c.controle->alvo();
  if (alvo.caixaId != caixaId || alvo.conversaId != conversaId || alvo.contaZerezi.empty()) {
    c.controleProprio.reset();
    throw ErroDeArgumentoConversa("controle_de_outra_conversa");
  }
  ligarContexto(*v);
  montar(*v);
  Vista* p = v.get();
  v->ouvinte = c.controle->adicionarOuvinte([p] { mudou(*p); });
  g_signal_connect(v->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { terminar(*static_cast<Vista*>(d)); }),
                   p);
  GtkWidget* raiz = p->raiz; // before the release below: argument order is unspecified
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-vista-da-conversa", v.release(), [](gpointer d) {
    auto* vista = static_cast<Vista*>(d);
    terminar(*vista);
    // The parts' widgets are gone by now. The view's own controller goes
    // with the context, once the last work holding it (a closing draft save
    // among them) has ended.
    delete vista;
  });
  gtk_widget_show(p->raiz);
  refazer(*p);
  base::disparar(abrirComNaoLidas(p, p->c), "ler a conversa de Mensagens");
  if (caixaId.starts_with("site:")) base::disparar(lerEstadoSite(p->c), "estado do chat do site");
  if (p->acaoInicial) p->tique = gtk_widget_add_tick_callback(p->raiz, aposPrimeiroQuadro, p, nullptr);
  return p->raiz;
}

} // namespace zerezi
