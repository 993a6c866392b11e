#include "mensagens/telas/mensagens_page.hpp"

#include "mensagens/telas/mensagens_page_privado.hpp"

#include "mensagens/telas/atendente_page.hpp"

#include "equipe/telas/sala/sala_page.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "mensagens/telas/atendimento_page.hpp"

#include <cstring>

#include "base/objeto_g.hpp"

namespace zerezi {

std::string chaveDaOrigemDeMensagens(const std::string& contaZerezi) { return "mensagens.origem." + contaZerezi; }

namespace mensagens_page_detalhe {

// The list's row of that name, or none.
GtkWidget* linhaDeMesmoNome(GtkWidget* lista, const char* nome) {
  GtkWidget* r = nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
  for (GList* l = filhos; l && !r; l = l->next)
    if (std::strcmp(gtk_widget_get_name(GTK_WIDGET(l->data)), nome) == 0) r = GTK_WIDGET(l->data);
  g_list_free(filhos);
  return r;
}

// The open may rebuild the list: a click opens its row once it is handled,
// and when a rebuild meanwhile put another row in its place, the row of the
// same conversation.
struct CliqueNaLinha {
  base::ObjetoG<GtkWidget> lista;
  base::ObjetoG<GtkWidget> linha;
};

gboolean abrirLinhaClicada(gpointer d) {
  std::unique_ptr<CliqueNaLinha> c(static_cast<CliqueNaLinha*>(d));
  GtkWidget* alvo = c->linha.get();
  if (!gtk_widget_get_parent(alvo)) alvo = linhaDeMesmoNome(c->lista.get(), gtk_widget_get_name(alvo));
  if (alvo) ativarLinhaDaCaixa(alvo);
  return G_SOURCE_REMOVE;
}

void aoAtivarLinha(GtkListBox* lista, GtkListBoxRow* linha, gpointer) {
  g_idle_add(abrirLinhaClicada, new CliqueNaLinha{base::ObjetoG<GtkWidget>::referenciar(GTK_WIDGET(lista)),
                                                  base::ObjetoG<GtkWidget>::referenciar(GTK_WIDGET(linha))});
}

// The page on screen, if any: a notice opens its conversation in it.
Pagina*& paginaNaTela() {
  static Pagina* p = nullptr;
  return p;
}

void rotular(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

std::string aparado(const std::string& s) {
  const auto i = s.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return {};
  return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

std::string contaAtual() { return MensagensApi::capturarSessao().conta(); }

// The window's width, not the page's own box: the list column alone is narrower.
int larguraDaJanela(const Pagina& p) {
  GtkWidget* topo = gtk_widget_get_toplevel(p.raiz);
  if (GTK_IS_WINDOW(topo)) {
    int l = 0, a = 0;
    gtk_window_get_size(GTK_WINDOW(topo), &l, &a);
    if (l > 0) return l;
  }
  return gtk_widget_get_allocated_width(p.raiz);
}

std::string textoDaBusca(const Pagina& p) { return aparado(gtk::textoDoCampo(p.busca)); }

void mostrarNoPainel(Pagina& p, GtkWidget* w) {
  gtk::esvaziar(p.painel);
  gtk_box_pack_start(GTK_BOX(p.painel), w, TRUE, TRUE, 0);
  gtk_widget_show_all(w);
}

GtkWidget* avisoDoPainel(const char* nome, const std::string& texto) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
  gtk_widget_set_margin_start(l, 16);
  gtk_widget_set_margin_end(l, 16);
  estilizar(l, "label { color: alpha(@theme_fg_color, 0.65); }");
  return l;
}

GtkWidget* escolhaVazia() {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(c, "mensagens-escolha");
  gtk_widget_set_valign(c, GTK_ALIGN_CENTER);
  GtkWidget* icone = gtk_image_new_from_icon_name("mail-message-new-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 48);
  gtk_box_pack_start(GTK_BOX(c), icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), avisoDoPainel("mensagens-escolha-texto", t("Escolha uma conversa.")), FALSE, FALSE, 0);
  return c;
}

// Closing the room beside the list, after the page's own handler is done.
void fecharSalaDoPainel(Pagina* p, std::shared_ptr<bool> viva, std::string salaId) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        auto* f = static_cast<std::function<void()>*>(d);
        (*f)();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>([p, viva, salaId] {
        if (!*viva || !p->sala || p->sala->id() != salaId) return;
        p->sala.reset();
        mostrarPainel(*p);
        marcarSelecao(*p);
      }),
      +[](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

GtkWidget* visaoDaSala(Pagina& p, const ConversaDaCaixa& sala, bool embutida) {
  std::function<void()> aoFechar;
  if (embutida) aoFechar = [pp = &p, viva = p.viva, id = sala.id()] { fecharSalaDoPainel(pp, viva, id); };
  GtkWidget* moldura = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(moldura, ("mensagens-sala-" + sala.id()).c_str());
  gtk_box_pack_start(GTK_BOX(moldura), SalaPage(*p.estado, sala.id(), sala.equipeId(), embutida, std::move(aoFechar)),
                     TRUE, TRUE, 0);
  return moldura;
}

void mostrarPainel(Pagina& p, bool forcar) {
  std::string chave;
  if (p.sala)
    chave = "equipe:" + p.sala->id();
  else if (p.aberta)
    chave = "canal:" + p.aberta->first + "|" + p.aberta->second;
  if (!forcar && chave == p.noPainel) {
    // The same content stays (what is typed in the view with it).
    GList* f = gtk_container_get_children(GTK_CONTAINER(p.painel));
    const bool tem = f != nullptr;
    g_list_free(f);
    if (tem) return;
  }
  p.noPainel = chave;
  if (p.sala) {
    mostrarNoPainel(p, visaoDaSala(p, *p.sala, true));
    return;
  }
  if (!p.aberta) {
    mostrarNoPainel(p, escolhaVazia());
    return;
  }
  GtkWidget* vista = nullptr;
  try {
    OpcoesDaConversaView o;
    o.embutida = true;
    o.fonteDaConta = &nucleo(*p.estado);
    o.acaoInicial = std::exchange(p.acao, std::nullopt);
    vista = ConversaMensagensView(p.aberta->first, p.aberta->second, std::move(o));
  } catch (...) {
    // Signed out between the list and the choice.
    p.aberta.reset();
    p.noPainel.clear();
    mostrarNoPainel(p, avisoDoPainel("mensagens-sessao-encerrada", t("Entre na sua conta Zerezi para usar Mensagens.")));
    return;
  }
  GtkWidget* moldura = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(moldura, ("mensagens-aberta-" + p.aberta->first + "-" + p.aberta->second).c_str());
  gtk_box_pack_start(GTK_BOX(moldura), vista, TRUE, TRUE, 0);
  mostrarNoPainel(p, moldura);
}

// The rows' selected look follows the open conversation, side by side only.
void marcarSelecao(Pagina& p) {
  std::string chave;
  if (p.ladoALado) {
    if (p.sala)
      chave = "equipe:" + p.sala->id();
    else if (p.aberta)
      chave = "canal:" + p.aberta->first + "|" + p.aberta->second;
  }
  GList* linhas = gtk_container_get_children(GTK_CONTAINER(p.lista_));
  for (GList* l = linhas; l; l = l->next) {
    auto* c = static_cast<const char*>(g_object_get_data(G_OBJECT(l->data), "mensagens-chave"));
    GtkStyleContext* s = gtk_widget_get_style_context(GTK_WIDGET(l->data));
    if (c && !chave.empty() && chave == c)
      gtk_style_context_add_class(s, "mensagens-selecionada");
    else
      gtk_style_context_remove_class(s, "mensagens-selecionada");
  }
  g_list_free(linhas);
}

void aplicarLargura(Pagina& p);
void abrirPedida(Pagina& p);

void abrir(Pagina& p, const std::string& conta, const std::string& conversa) {
  if (conta.empty() || conversa.empty()) return;
  ++p.geracaoNavegacao;
  // Where it opens follows the window now, not the last layout pass.
  if (gtk_widget_get_mapped(p.raiz) && (larguraDaJanela(p) >= kLarguraLadoALado) != p.ladoALado) aplicarLargura(p);
  if (p.ladoALado) {
    const bool forcar = p.acao.has_value();
    p.sala.reset();
    p.aberta = std::make_pair(conta, conversa);
    mostrarPainel(p, forcar);
    marcarSelecao(p);
    return;
  }
  Navegador* n = Navegador::raiz();
  if (!n) return;
  try {
    OpcoesDaConversaView o;
    o.embutida = false;
    o.fonteDaConta = &nucleo(*p.estado);
    o.acaoInicial = std::exchange(p.acao, std::nullopt);
    n->empilhar(ConversaMensagensView(conta, conversa, std::move(o)));
  } catch (...) {
    visual_mensagens::avisarMensagens(p.raiz, t("Entre na sua conta Zerezi para usar Mensagens."));
  }
}

void abrirEquipe(Pagina& p, const ConversaDaCaixa& sala) {
  // An AI room is a shared chat: it opens as the local conversation it is.
  if (sala.tipo() == "ia") {
    base::disparar(abrirSalaDaEquipe(p.raiz, sala.id(), sala.equipeId()), "abrir o chat compartilhado");
    return;
  }
  ++p.geracaoNavegacao;
  if (p.ladoALado) {
    p.aberta.reset();
    p.sala = sala;
    mostrarPainel(p);
    marcarSelecao(p);
    return;
  }
  if (Navegador* n = Navegador::raiz()) {
    // The page stack shows only the page itself; its inside is drawn here,
    // as the side panel draws it.
    GtkWidget* pagina = visaoDaSala(p, sala, false);
    gtk_widget_show_all(pagina);
    n->empilhar(pagina);
  }
}

void repintar(Pagina& p);

// Listeners' changes come in bursts: one rebuild per turn of the loop.
// The attendant button's count: the conversations waiting for a person.
void atualizarSeloDoAtendente(Pagina& p) {
  if (!p.seloDoAtendente) return;
  const int n = AtendenteEstado::instance().precisamDeVoce(MensagensEstado::instance().idsDasContas());
  gtk::esvaziar(p.seloDoAtendente);
  if (n > 0) {
    GtkWidget* selo = ContadorDeNaoLidas(n, true, "mensagens-atendente-selo");
    gtk_widget_show_all(selo);
    gtk_container_add(GTK_CONTAINER(p.seloDoAtendente), selo);
  }
  gtk_widget_set_visible(p.seloDoAtendente, n > 0);
  const std::string nome = n > 0 ? std::string(t("Atendente IA")) + " · " + std::to_string(n) + " " + t("Precisa de você")
                                 : std::string(t("Atendente IA"));
  atk_object_set_name(gtk_widget_get_accessible(p.atendente), nome.c_str());
}

void agendarRepintura(Pagina& p) {
  if (p.repinturaPendente || !*p.viva) return;
  p.repinturaPendente = g_idle_add(
      +[](gpointer d) -> gboolean {
        auto* pg = static_cast<Pagina*>(d);
        pg->repinturaPendente = 0;
        repintar(*pg);
        atualizarSeloDoAtendente(*pg);
        return G_SOURCE_REMOVE;
      },
      &p);
}

// ---- filter and origin ----

void escolherOrigem(Pagina& p, const std::string& chave) {
  const std::string conta = contaAtual();
  ++p.geracaoOrigem;
  p.origem = chave;
  repintar(p);
  if (conta.empty()) return;
  Store& store = nucleo(*p.estado).store;
  if (!store.pronto()) return;
  // Memory changes at once, under the account the choice was made for; only
  // the write to disk is awaited.
  base::disparar(store.preferencias().gravar(chaveDaOrigemDeMensagens(conta), chave), "guardar a origem de Mensagens");
}

void restaurarOrigem(Pagina& p) {
  const std::string conta = contaAtual();
  ++p.geracaoOrigem;
  p.contaRestaurada = conta;
  p.origem.clear();
  if (conta.empty()) return;
  Store& store = nucleo(*p.estado).store;
  if (!store.pronto()) return;
  p.origem = store.preferencias().texto(chaveDaOrigemDeMensagens(conta)).value_or("");
}

EstadoDoFiltro estadoDoFiltro(const Pagina& p) {
  const auto& mensagens = MensagensEstado::instance();
  EstadoDoFiltro e;
  e.filtro = p.filtro;
  e.canal = p.canal;
  e.origem = p.origem;
  for (const auto& c : CaixaDaEquipe::instance().conversas())
    if (!arquivadaDe(c) && c.naoLidas() >= 1) ++e.naoLidas;
  for (const auto& c : p.conversas)
    if (c.naoLidas > 0) ++e.naoLidas;
  e.precisam = AtendenteEstado::instance().precisamDeVoce(mensagens.idsDasContas());
  e.canaisConectados = mensagens.canaisConectados();
  e.origens = opcoesDeOrigem(mensagens.contas(), p.conversas, EquipeEstado::instance().equipes(),
                             CaixaDaEquipe::instance().conversas());
  return e;
}

void escolherNoFiltro(Pagina& p, const std::string& contaDoBotao, ValorDoFiltro valor) {
  if (!*p.viva) return;
  if (auto* f = std::get_if<FiltroDeMensagens>(&valor)) {
    p.filtro = *f;
    repintar(p);
    return;
  }
  const std::string& v = std::get<std::string>(valor);
  if (v.starts_with("canal:")) {
    p.filtro = FiltroDeMensagens::canal;
    p.canal = v.substr(6);
    repintar(p);
  } else if (v.starts_with("origem:")) {
    if (contaAtual() == contaDoBotao) escolherOrigem(p, v.substr(7));
  }
}

void refazerFiltro(Pagina& p) {
  CamposBotaoFiltro campos = camposDoBotao(estadoDoFiltro(p));
  Pagina* pp = &p;
  auto viva = p.viva;
  const std::string conta = contaAtual();
  campos.aoEscolher = [pp, viva, conta](ValorDoFiltro v) {
    if (*viva) escolherNoFiltro(*pp, conta, std::move(v));
  };
  gtk::esvaziar(p.lugarDoFiltro);
  GtkWidget* b = BotaoFiltroMensagens(std::move(campos));
  gtk_widget_set_size_request(b, 96, -1);
  GtkWidget* pilulas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(pilulas, "mensagens-pilulas");
  gtk_box_pack_start(GTK_BOX(pilulas), b, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(p.lugarDoFiltro), pilulas, TRUE, TRUE, 0);
  gtk_widget_show_all(pilulas);
}

// ---- the list ----

void mostrarEncerrada(Pagina& p, bool encerrada) {
  gtk_widget_set_visible(p.corpo, !encerrada);
  gtk_widget_set_visible(p.encerrada, encerrada);
  gtk_widget_set_visible(p.novaConversa, !encerrada);
  atualizarBotaoDaEquipe(p);
  if (encerrada) {
    gtk::esvaziar(p.lista_);
    p.lista.clear();
    p.mostradas = 0;
    p.aberta.reset();
    p.sala.reset();
    mostrarPainel(p, true);
  }
}

base::Tarefa<void> recarregar(Pagina* p, std::shared_ptr<bool> viva) {
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  auto& estado = MensagensEstado::instance();
  const std::uint64_t geracao = ++p->geracao;
  const std::string busca = textoDaBusca(*p);
  p->revisao = static_cast<std::int64_t>(estado.revisao());
  if (sessao.conta().empty()) co_return;
  std::vector<ConversaMsg> conversas;
  std::vector<AchadoMsg> achados;
  bool comBanco = false;
  try {
    auto abertura = estado.banco(&sessao);
    auto banco = co_await std::move(abertura);
    if (!*viva || !sessao.atual() || geracao != p->geracao) co_return;
    if (banco) {
      comBanco = true;
      const auto contas = estado.idsDasContas();
      auto leitura = banco->conversas(contas);
      conversas = co_await std::move(leitura);
      if (!busca.empty() && *viva && sessao.atual()) {
        auto procura = banco->buscar(busca, contas);
        achados = co_await std::move(procura);
      }
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // A store that cannot be read leaves the lists as they were; the next change reads again.
    co_return;
  }
  if (!*viva || !sessao.atual() || geracao != p->geracao || sessao.conta() != p->contaZerezi) co_return;
  if (comBanco) {
    p->conversas = std::move(conversas);
    p->achados = std::move(achados);
  }
  p->carregada = true;
  repintar(*p);
  abrirPedida(*p);
}

// ---- templates ----

// The accounts whose templates the person may see: their kind has templates
// and the person answers there.
std::vector<ContaMensageiro> contasComModelos() {
  std::vector<ContaMensageiro> r;
  for (const auto& c : MensagensEstado::instance().contas())
    if (Mensageiros::de(c.canal())->usaModelos() && c.possoResponder()) r.push_back(c);
  return r;
}

void mostrarBotaoDeModelos(Pagina& p) {
  gtk_widget_set_visible(p.modelos, !p.compacta && !contasComModelos().empty());
}

GtkWidget* linhaDaConta(const ContaMensageiro& c, std::function<void()> escolher) {
  const std::string nome = c.apelido();
  GtkWidget* b = gtk::botaoDeLinha(("mensagens-modelos-conta-" + c.id()).c_str(), "mail-inbox-symbolic", nome);
  atk_object_set_name(gtk_widget_get_accessible(b), nome.c_str());
  gtk::aoClicar(b, std::move(escolher));
  return b;
}

// With several accounts, the one of the chosen origin, else the person picks.
base::Tarefa<void> abrirModelos(Pagina* p, std::shared_ptr<bool> viva) {
  const auto contas = contasComModelos();
  if (contas.empty()) co_return;
  std::optional<ContaMensageiro> escolhida;
  if (contas.size() == 1) escolhida = contas.front();
  for (const auto& c : contas)
    if (!escolhida && c.id() == p->origem) escolhida = c;
  if (!escolhida) {
    GtkWidget* d = dialogos::novoDialogoComTitulo(t("Modelos de mensagem"));
    if (!d) co_return;
    gtk_widget_set_name(d, "mensagens-modelos-contas");
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    for (std::size_t i = 0; i < contas.size(); ++i)
      gtk_box_pack_start(GTK_BOX(area), linhaDaConta(contas[i], [d, i] {
                           gtk_dialog_response(GTK_DIALOG(d), static_cast<int>(i));
                         }),
                         FALSE, FALSE, 0);
    gtk_widget_show_all(d);
    dialogos::AguardaResposta espera(d, std::nullopt);
    const int resposta = co_await espera;
    if (resposta < 0 || static_cast<std::size_t>(resposta) >= contas.size()) co_return;
    escolhida = contas[static_cast<std::size_t>(resposta)];
  }
  if (*viva) abrirModelosWhatsapp(p->raiz, *escolhida);
}

void mudou(Pagina& p) {
  if (!*p.viva) return;
  const std::string conta = contaAtual();
  if (conta != p.contaZerezi) {
    // Nothing of the account that left stays on screen.
    p.contaZerezi = conta;
    p.conversas.clear();
    p.achados.clear();
    p.aberta.reset();
    p.sala.reset();
    restaurarOrigem(p);
    if (conta.empty()) {
      mostrarEncerrada(p, true);
      return;
    }
    mostrarEncerrada(p, false);
    mostrarPainel(p, true);
    p.revisao = -1;
    repintar(p);
  }
  sincronizarAtendimento(p);
  if (static_cast<std::int64_t>(MensagensEstado::instance().revisao()) != p.revisao)
    base::disparar(recarregar(&p, p.viva), "ler as conversas de Mensagens");
  mostrarBotaoDeModelos(p);
  agendarRepintura(p);
}

void mudouEquipe(Pagina& p) {
  if (!*p.viva) return;
  if (p.sala && !CaixaDaEquipe::instance().conversas().empty() && !CaixaDaEquipe::instance().porId(p.sala->id())) {
    p.sala.reset();
    mostrarPainel(p);
  }
  agendarRepintura(p);
}

// ---- width ----

void aplicarLargura(Pagina& p) {
  const int w = larguraDaJanela(p);
  const bool lado = w >= kLarguraLadoALado;
  const bool compacta = w < kLarguraCompacta;
  const bool mudouLado = lado != p.ladoALado;
  const bool mudouCompacta = compacta != p.compacta;
  p.ladoALado = lado;
  p.compacta = compacta;
  gtk_widget_set_size_request(p.coluna, lado ? 380 : -1, -1);
  gtk_box_set_child_packing(GTK_BOX(p.corpo), p.coluna, !lado, !lado, 0, GTK_PACK_START);
  gtk_widget_set_visible(p.contas, !compacta);
  gtk_widget_set_visible(p.atendente, !compacta);
  mostrarBotaoDeModelos(p);
  gtk_widget_set_visible(p.mais, compacta);
  gtk_widget_set_visible(p.divisor, lado);
  gtk_widget_set_visible(p.painel, lado);
  if (mudouLado || mudouCompacta) repintar(p);
}

void larguraMudou(Pagina& p) {
  if (p.larguraPendente) return;
  // Layout changes wait for the allocation to end.
  p.larguraPendente = g_idle_add(
      +[](gpointer d) -> gboolean {
        auto* pg = static_cast<Pagina*>(d);
        pg->larguraPendente = 0;
        aplicarLargura(*pg);
        abrirPedida(*pg);
        return G_SOURCE_REMOVE;
      },
      &p);
}

// The conversation asked for at opening waits for the list and for the
// page's first layout, which decides beside or pushed.
void abrirPedida(Pagina& p) {
  if (!gtk_widget_get_mapped(p.raiz) || p.larguraPendente) return;
  abrirEquipePedida(p);
  if (p.pedida.conta.empty() || !p.carregada) return;
  auto pedida = std::exchange(p.pedida, {});
  p.acao = std::move(pedida.acaoInicial);
  abrir(p, pedida.conta, pedida.conversa);
}

// ---- new conversation ----

base::Tarefa<void> novaConversa(Pagina* p, std::shared_ptr<bool> viva) {
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  auto& estado = MensagensEstado::instance();
  std::vector<ContaMensageiro> candidatas;
  bool algumaResponde = false;
  for (const auto& c : estado.contas()) {
    if (!c.possoResponder()) continue;
    algumaResponde = true;
    if (Mensageiros::de(c.canal())->podeIniciarConversa()) candidatas.push_back(c);
  }
  GtkWidget* raiz = p->raiz;
  if (candidatas.empty()) {
    visual_mensagens::avisarMensagens(raiz, algumaResponde
                                                ? t("No Messenger e no Instagram só dá para responder quem escreveu primeiro.")
                                                : t("Você só pode ver estas caixas; ninguém liberou responder."));
    co_return;
  }
  auto dialogo = dialogoNovaConversa(std::move(candidatas));
  auto escolha = co_await std::move(dialogo);
  if (!escolha || aparado(escolha->numero).empty() || !*viva || !sessao.atual()) co_return;
  try {
    auto pedido = PedidosDeCanal::novaConversa(escolha->conta, escolha->numero);
    const std::string id = co_await std::move(pedido);
    if (id.empty() || !*viva || !sessao.atual()) co_return;
    auto abertura = estado.banco(&sessao);
    auto banco = co_await std::move(abertura);
    if (!*viva || !sessao.atual()) co_return;
    if (banco) {
      auto registro = banco->abrirConversa(escolha->conta.id(), id);
      co_await std::move(registro);
    }
    if (!*viva || !sessao.atual()) co_return;
    auto leitura = recarregar(p, viva);
    co_await std::move(leitura);
    if (!*viva || !sessao.atual()) co_return;
    abrir(*p, escolha->conta.id(), id);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (*viva) visual_mensagens::avisarMensagens(raiz, textoDoErroDeMensagens(std::current_exception()));
  }
}

// ---- life cycle ----

void terminar(Pagina& p) {
  if (!*p.viva) return;
  *p.viva = false;
  if (paginaNaTela() == &p) paginaNaTela() = nullptr;
  if (p.timerDaBusca) g_source_remove(std::exchange(p.timerDaBusca, 0));
  if (p.larguraPendente) g_source_remove(std::exchange(p.larguraPendente, 0));
  if (p.repinturaPendente) g_source_remove(std::exchange(p.repinturaPendente, 0));
  if (p.ouvinteDoEstado) MensagensEstado::instance().removerOuvinte(std::exchange(p.ouvinteDoEstado, 0));
  if (p.ouvinteDaConta) nucleo(*p.estado).removerOuvinte(std::exchange(p.ouvinteDaConta, 0));
  if (p.ouvinteDoAtendente) AtendenteEstado::instance().removerOuvinte(std::exchange(p.ouvinteDoAtendente, 0));
  if (p.ouvinteDaEquipe) EquipeEstado::instance().removerOuvinte(std::exchange(p.ouvinteDaEquipe, 0));
  if (p.ouvinteDaCaixa) CaixaDaEquipe::instance().removerOuvinte(std::exchange(p.ouvinteDaCaixa, 0));
}

// The compact header's menu: the accounts-and-team panel, and with two or
// more accounts the origin of each.
base::Tarefa<void> menuMais(Pagina* p, std::shared_ptr<bool> viva) {
  std::vector<std::pair<std::string, std::string>> itens; // value, label
  itens.emplace_back("atendente", t("Atendente IA"));
  itens.emplace_back("contas", t("Contas e equipe"));
  if (!contasComModelos().empty()) itens.emplace_back("modelos", t("Modelos de mensagem"));
  const auto& contas = MensagensEstado::instance().contas();
  if (contas.size() >= 2) {
    itens.emplace_back("*", t("Todas as contas"));
    for (const auto& c : contas) itens.emplace_back(c.id(), c.origem());
  }
  largura::ConstrutorDeEscolha<std::string> construtor = [itens](std::function<void(std::string)> escolher,
                                                                  std::function<void()>) {
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_name(coluna, "mensagens-mais-menu");
    gtk_container_set_border_width(GTK_CONTAINER(coluna), 6);
    for (std::size_t i = 0; i < itens.size(); ++i) {
      if (itens[i].first == "*") gtk_box_pack_start(GTK_BOX(coluna), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 4);
      const auto& [valor, rotulo] = itens[i];
      const bool fixo = valor == "atendente" || valor == "contas" || valor == "modelos";
      const std::string nome = fixo ? "mensagens-" + valor : "mensagens-mais-origem-" + valor;
      const char* icone = valor == "atendente" ? "applications-science-symbolic"
                          : valor == "contas"  ? "system-users-symbolic"
                          : valor == "modelos" ? "text-x-generic-symbolic"
                                               : "mail-inbox-symbolic";
      GtkWidget* b = gtk::botaoDeLinha(nome.c_str(), icone, rotulo);
      atk_object_set_name(gtk_widget_get_accessible(b), rotulo.c_str());
      std::string v = valor;
      gtk::aoClicar(b, [escolher, v] { escolher(v); });
      gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(coluna);
    return coluna;
  };
  largura::OpcoesDoDropdown opcoes{300, 480};
  auto escolha = largura::escolherNoDropdown<std::string>(p->mais, std::move(construtor), opcoes);
  auto valor = co_await std::move(escolha);
  if (!valor || !*viva) co_return;
  if (*valor == "atendente")
    abrirAtendente();
  else if (*valor == "contas")
    mostrarContasEEquipe(p->raiz);
  else if (*valor == "modelos")
    base::disparar(abrirModelos(p, viva), "abrir os modelos de mensagem");
  else
    escolherOrigem(*p, *valor == "*" ? std::string() : *valor);
}

GtkWidget* montarCabecalho(Pagina& p) {
  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_margin_start(cabecalho, 16);
  gtk_widget_set_margin_end(cabecalho, 12);
  gtk_widget_set_margin_top(cabecalho, 10);
  gtk_widget_set_margin_bottom(cabecalho, 8);
  GtkWidget* titulo = gtk_label_new(t("Mensagens"));
  gtk_widget_set_name(titulo, "mensagens-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  estilizar(titulo, "label { font-size: 18px; font-weight: 700; }");
  gtk_box_pack_start(GTK_BOX(cabecalho), titulo, TRUE, TRUE, 0);
  p.mais = gtk::botaoDeIcone("view-more-symbolic", "mensagens-mais", t("Mais"));
  gtk_widget_set_no_show_all(p.mais, TRUE);
  gtk_box_pack_end(GTK_BOX(cabecalho), p.mais, FALSE, FALSE, 0);
  p.contas = gtk::botaoDeIcone("system-users-symbolic", "mensagens-contas", t("Contas e equipe"));
  gtk_box_pack_end(GTK_BOX(cabecalho), p.contas, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(cabecalho), BotaoAtendimento(), FALSE, FALSE, 0);
  p.atendente = gtk_button_new();
  gtk_widget_set_name(p.atendente, "mensagens-atendente");
  gtk_widget_set_tooltip_text(p.atendente, t("Atendente IA"));
  gtk_button_set_relief(GTK_BUTTON(p.atendente), GTK_RELIEF_NONE);
  atk_object_set_name(gtk_widget_get_accessible(p.atendente), t("Atendente IA"));
  {
    // The count sits over the robot's corner.
    GtkWidget* sobre = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(sobre), gtk_image_new_from_icon_name("applications-science-symbolic", GTK_ICON_SIZE_BUTTON));
    p.seloDoAtendente = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_halign(p.seloDoAtendente, GTK_ALIGN_END);
    gtk_widget_set_valign(p.seloDoAtendente, GTK_ALIGN_START);
    gtk_widget_set_no_show_all(p.seloDoAtendente, TRUE);
    gtk_overlay_add_overlay(GTK_OVERLAY(sobre), p.seloDoAtendente);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), p.seloDoAtendente, TRUE);
    gtk_container_add(GTK_CONTAINER(p.atendente), sobre);
  }
  gtk_box_pack_end(GTK_BOX(cabecalho), p.atendente, FALSE, FALSE, 0);
  p.modelos = gtk::botaoDeIcone("text-x-generic-symbolic", "mensagens-modelos", t("Modelos de mensagem"));
  gtk_widget_set_no_show_all(p.modelos, TRUE);
  gtk_box_pack_end(GTK_BOX(cabecalho), p.modelos, FALSE, FALSE, 0);
  p.novaConversa = gtk::botaoDeIcone("mail-message-new-symbolic", "mensagens-nova-conversa", t("Nova conversa"));
  gtk_box_pack_end(GTK_BOX(cabecalho), p.novaConversa, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(cabecalho), montarBotaoDaEquipe(p), FALSE, FALSE, 0);
  Pagina* pp = &p;
  gtk::aoClicar(p.contas, [pp] {
    if (*pp->viva) mostrarContasEEquipe(pp->raiz);
  });
  gtk::aoClicar(p.atendente, [pp] {
    if (*pp->viva) abrirAtendente();
  });
  gtk::aoClicar(p.modelos, [pp] {
    if (*pp->viva) base::disparar(abrirModelos(pp, pp->viva), "abrir os modelos de mensagem");
  });
  gtk::aoClicar(p.mais, [pp] {
    if (*pp->viva) base::disparar(menuMais(pp, pp->viva), "abrir o menu de Mensagens");
  });
  gtk::aoClicar(p.novaConversa, [pp] {
    if (*pp->viva) base::disparar(escolherNovaConversa(pp, pp->viva), "começar uma conversa em Mensagens");
  });
  return cabecalho;
}

GtkWidget* montarColuna(Pagina& p) {
  Pagina* pp = &p;
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  p.coluna = coluna;
  GtkWidget* linhaDaBusca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_margin_start(linhaDaBusca, 12);
  gtk_widget_set_margin_end(linhaDaBusca, 12);
  gtk_widget_set_margin_bottom(linhaDaBusca, 8);
  p.busca = gtk_search_entry_new();
  rotular(p.busca, "mensagens-busca", t("Buscar conversa ou mensagem"));
  gtk_entry_set_placeholder_text(GTK_ENTRY(p.busca), t("Buscar conversa ou mensagem"));
  gtk_box_pack_start(GTK_BOX(linhaDaBusca), p.busca, TRUE, TRUE, 0);
  p.lugarDoFiltro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(p.lugarDoFiltro, "mensagens-filtro-conta");
  gtk_box_pack_start(GTK_BOX(linhaDaBusca), p.lugarDoFiltro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linhaDaBusca, FALSE, FALSE, 0);
  p.lugarDoAtendimento = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), p.lugarDoAtendimento, FALSE, FALSE, 0);
  // A search runs 300 ms after the last keystroke; typing alone rebuilds nothing.
  g_signal_connect(p.busca, "changed", G_CALLBACK(+[](GtkEditable*, gpointer d) {
                     auto* pg = static_cast<Pagina*>(d);
                     if (pg->timerDaBusca) g_source_remove(pg->timerDaBusca);
                     pg->timerDaBusca = g_timeout_add(
                         300,
                         +[](gpointer d) -> gboolean {
                           auto* pg = static_cast<Pagina*>(d);
                           pg->timerDaBusca = 0;
                           base::disparar(recarregar(pg, pg->viva), "buscar em Mensagens");
                           return G_SOURCE_REMOVE;
                         },
                         pg);
                   }),
                   pp);

  p.faixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(p.faixa, "mensagens-faixa-estado");
  gtk_widget_set_margin_start(p.faixa, 12);
  gtk_widget_set_margin_end(p.faixa, 12);
  gtk_widget_set_margin_bottom(p.faixa, 8);
  estilizar(p.faixa, "box { padding: 8px 10px; border-radius: 10px; background: alpha(@theme_fg_color, 0.06); }");
  p.faixaIcone = gtk_image_new_from_icon_name("emblem-synchronizing-symbolic", GTK_ICON_SIZE_MENU);
  gtk_box_pack_start(GTK_BOX(p.faixa), p.faixaIcone, FALSE, FALSE, 0);
  p.faixaTexto = gtk_label_new("");
  gtk_widget_set_name(p.faixaTexto, "mensagens-faixa-estado-texto");
  gtk_label_set_line_wrap(GTK_LABEL(p.faixaTexto), TRUE);
  gtk_label_set_xalign(GTK_LABEL(p.faixaTexto), 0);
  estilizar(p.faixaTexto, "label { font-size: 12px; }");
  gtk_box_pack_start(GTK_BOX(p.faixa), p.faixaTexto, TRUE, TRUE, 0);
  gtk_widget_set_no_show_all(p.faixa, TRUE);
  gtk_widget_show(p.faixaTexto);
  gtk_widget_show(p.faixaIcone);
  gtk_box_pack_start(GTK_BOX(coluna), p.faixa, FALSE, FALSE, 0);

  p.carregando = gtk_spinner_new();
  gtk_widget_set_name(p.carregando, "mensagens-lista-carregando");
  gtk_spinner_start(GTK_SPINNER(p.carregando));
  gtk_widget_set_margin_top(p.carregando, 24);
  gtk_widget_set_no_show_all(p.carregando, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p.carregando, FALSE, FALSE, 0);

  p.rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(p.rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  p.lista_ = gtk_list_box_new();
  rotular(p.lista_, "mensagens-lista", t("Conversas"));
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(p.lista_), GTK_SELECTION_NONE);
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(p.lista_), TRUE);
  gtk_container_add(GTK_CONTAINER(p.rolagem), p.lista_);
  gtk_widget_set_no_show_all(p.rolagem, TRUE);
  gtk_widget_show(p.lista_);
  gtk_box_pack_start(GTK_BOX(coluna), p.rolagem, TRUE, TRUE, 0);
  g_signal_connect(p.lista_, "row-activated", G_CALLBACK(aoAtivarLinha), nullptr);
  g_signal_connect(p.rolagem, "edge-reached", G_CALLBACK(+[](GtkScrolledWindow*, GtkPositionType onde, gpointer d) {
                     if (onde == GTK_POS_BOTTOM) mostrarMais(*static_cast<Pagina*>(d));
                   }),
                   pp);

  p.vazia = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p.vazia, "mensagens-lista-vazia");
  gtk_widget_set_margin_top(p.vazia, 32);
  GtkWidget* icone = gtk_image_new_from_icon_name("mail-send-receive-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 52);
  gtk_box_pack_start(GTK_BOX(p.vazia), icone, FALSE, FALSE, 0);
  p.vaziaTitulo = gtk_label_new("");
  gtk_widget_set_name(p.vaziaTitulo, "mensagens-vazia-titulo");
  gtk_label_set_line_wrap(GTK_LABEL(p.vaziaTitulo), TRUE);
  gtk_label_set_justify(GTK_LABEL(p.vaziaTitulo), GTK_JUSTIFY_CENTER);
  estilizar(p.vaziaTitulo, "label { font-weight: 700; font-size: 15px; }");
  gtk_box_pack_start(GTK_BOX(p.vazia), p.vaziaTitulo, FALSE, FALSE, 0);
  p.vaziaTexto = avisoDoPainel("mensagens-vazia-texto", "");
  gtk_label_set_max_width_chars(GTK_LABEL(p.vaziaTexto), 44);
  gtk_box_pack_start(GTK_BOX(p.vazia), p.vaziaTexto, FALSE, FALSE, 0);
  gtk_widget_set_no_show_all(p.vazia, TRUE);
  gtk_widget_show(icone);
  gtk_widget_show(p.vaziaTitulo);
  gtk_box_pack_start(GTK_BOX(coluna), p.vazia, TRUE, TRUE, 0);

  GtkWidget* rodape = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_margin_start(rodape, 12);
  gtk_widget_set_margin_end(rodape, 12);
  gtk_widget_set_margin_top(rodape, 6);
  gtk_widget_set_margin_bottom(rodape, 8);
  gtk_box_pack_start(GTK_BOX(rodape), gtk_image_new_from_icon_name("changes-prevent-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  GtkWidget* privacidade = gtk_label_new(t("Canais: histórico neste aparelho e repasse cifrado por até 7 dias. Equipe: "
                                           "histórico compartilhado no servidor."));
  gtk_widget_set_name(privacidade, "mensagens-privacidade");
  gtk_label_set_line_wrap(GTK_LABEL(privacidade), TRUE);
  gtk_label_set_xalign(GTK_LABEL(privacidade), 0);
  estilizar(privacidade, "label { font-size: 11px; color: alpha(@theme_fg_color, 0.6); }");
  gtk_box_pack_start(GTK_BOX(rodape), privacidade, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(coluna), rodape, FALSE, FALSE, 0);
  return coluna;
}

void montar(Pagina& p) {
  p.raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  rotular(p.raiz, "mensagens-page", t("Mensagens"));
  gtk_box_pack_start(GTK_BOX(p.raiz), montarCabecalho(p), FALSE, FALSE, 0);

  p.corpo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(p.corpo, "mensagens-corpo");
  gtk_box_pack_start(GTK_BOX(p.corpo), montarColuna(p), FALSE, FALSE, 0);
  p.divisor = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
  gtk_widget_set_no_show_all(p.divisor, TRUE);
  gtk_box_pack_start(GTK_BOX(p.corpo), p.divisor, FALSE, FALSE, 0);
  p.painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p.painel, "mensagens-painel");
  gtk_widget_set_no_show_all(p.painel, TRUE);
  gtk_box_pack_start(GTK_BOX(p.corpo), p.painel, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(p.raiz), p.corpo, TRUE, TRUE, 0);

  p.encerrada = avisoDoPainel("mensagens-sessao-encerrada", t("Entre na sua conta Zerezi para usar Mensagens."));
  gtk_widget_set_margin_top(p.encerrada, 16);
  gtk_widget_set_margin_bottom(p.encerrada, 16);
  gtk_widget_set_valign(p.encerrada, GTK_ALIGN_START);
  gtk_widget_set_no_show_all(p.encerrada, TRUE);
  gtk_box_pack_start(GTK_BOX(p.raiz), p.encerrada, TRUE, TRUE, 0);

  // Shown in a window: its width decides the layout, then a conversation asked for opens.
  g_signal_connect(p.raiz, "map", G_CALLBACK(+[](GtkWidget*, gpointer d) { larguraMudou(*static_cast<Pagina*>(d)); }), &p);
  g_signal_connect(p.raiz, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer d) {
                     auto* pg = static_cast<Pagina*>(d);
                     const int w = larguraDaJanela(*pg);
                     if ((w >= kLarguraLadoALado) != pg->ladoALado || (w < kLarguraCompacta) != pg->compacta)
                       larguraMudou(*pg);
                   }),
                   &p);
}

} // namespace mensagens_page_detalhe

GtkWidget* MensagensPage(AppState& estado, OpcoesMensagensPage opcoes) {
  using namespace mensagens_page_detalhe;
  auto pagina = std::make_unique<Pagina>();
  pagina->estado = &estado;
  Pagina* p = pagina.get();
  montar(*p);
  restaurarOrigem(*p);
  p->contaZerezi = p->contaRestaurada;
  if (!opcoes.equipeId.empty() && opcoes.salaId.empty()) p->filtro = FiltroDeMensagens::equipe;
  pedirEquipe(*p, opcoes);
  if (!opcoes.conta.empty() && !opcoes.conversa.empty()) {
    p->pedida = std::move(opcoes);
  }
  p->ouvinteDoEstado = MensagensEstado::instance().adicionarOuvinte([p] { mudou(*p); });
  p->ouvinteDaConta = nucleo(estado).adicionarOuvinte([p] { mudou(*p); });
  p->ouvinteDoAtendente = AtendenteEstado::instance().adicionarOuvinte([p] { agendarRepintura(*p); });
  atualizarSeloDoAtendente(*p);
  p->ouvinteDaEquipe = EquipeEstado::instance().adicionarOuvinte([p] {
    atualizarBotaoDaEquipe(*p);
    agendarRepintura(*p);
  });
  p->ouvinteDaCaixa = CaixaDaEquipe::instance().adicionarOuvinte([p] { mudouEquipe(*p); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { terminar(*static_cast<Pagina*>(d)); }),
                   p);
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-mensagens-page", pagina.release(), [](gpointer d) {
    auto* pg = static_cast<Pagina*>(d);
    terminar(*pg);
    delete pg;
  });
  paginaNaTela() = p;
  sincronizarAtendimento(*p);
  gtk_widget_show_all(p->raiz);
  mostrarPainel(*p, true);
  if (p->contaZerezi.empty()) {
    mostrarEncerrada(*p, true);
  } else {
    gtk_widget_show(p->carregando);
    repintar(*p);
  }
  base::disparar(MensagensEstado::instance().carregar(), "carregar as contas de Mensagens");
  base::disparar(recarregar(p, p->viva), "ler as conversas de Mensagens");
  larguraMudou(*p);
  return p->raiz;
}

void abrirMensagens(AppState& estado, OpcoesMensagensPage opcoes) {
  using namespace mensagens_page_detalhe;
  if (Pagina* p = paginaNaTela(); p && *p->viva && gtk_widget_get_mapped(p->raiz)) {
    // New inputs for the page on screen: a team alone filters to the team,
    // a room or a conversation opens.
    if (!opcoes.equipeId.empty() && opcoes.salaId.empty() && opcoes.conversa.empty()) {
      p->filtro = FiltroDeMensagens::equipe;
      repintar(*p);
    }
    pedirEquipe(*p, opcoes);
    if (!opcoes.conta.empty() && !opcoes.conversa.empty()) p->pedida = std::move(opcoes);
    abrirPedida(*p);
    return;
  }
  Navegador* n = Navegador::raiz();
  if (!n) return;
  AppState* e = &estado;
  abrirTela("mensagens", [e, opcoes] { return MensagensPage(*e, opcoes); }, *n, DestinoDoTrilho::mensagens);
}

} // namespace zerezi
