#include "ui/chat/lista_de_mensagens.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tipos_gio.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/divisor_turno.hpp"
#include "ui/mensagem/message_view.hpp"
#include "ui/mensagem/resposta_visual.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr int kEspacoAcima = 8;
constexpr int kEspacoAbaixo = 16;
// The floating buttons' column: its distance from the edges, the widest
// button, and the free lane the messages leave for it.
constexpr int kMargemDosBotoes = 12;
constexpr int kLadoDoBotao = 40;
constexpr int kFaixaDosBotoes = kMargemDosBotoes + kLadoDoBotao + 8;
constexpr std::int64_t kDuracaoDoFimUs = 220000;

// What one item shows, copied so that a held item can take it later.
struct DadosDoItem {
  Message mensagem;
  bool divisor = false;
  std::optional<std::string> dia;
  bool continua = false;
  bool fecha = true;
  std::optional<std::string> textoDaResposta;
  bool transmitindo = false;
  chat_page::AparenciaDaConversa aparencia;
  std::function<void(const std::string&)> aoAgir;
  std::vector<FerramentaEmCurso> ferramentasEmCurso;
  std::optional<std::pair<std::string, std::int64_t>> escrevendoAgora;

  EntradasDaMensagem entradas() const {
    EntradasDaMensagem e;
    e.message = &mensagem;
    e.transmitindo = transmitindo;
    e.aoAgir = aoAgir;
    e.continuaResposta = continua;
    e.fechaResposta = fecha;
    e.textoDaResposta = textoDaResposta;
    e.densidade = aparencia.densidade;
    e.estiloDosLinks = aparencia.estiloDosLinks;
    e.mostrarCartoesDeFontes = aparencia.mostrarCartoesDeFontes;
    e.tamanhoDosCartoesDeFontes = aparencia.tamanhoDosCartoesDeFontes;
    e.ferramentasEmCurso = ferramentasEmCurso;
    e.escrevendoAgora = escrevendoAgora;
    return e;
  }
};

GtkWidget* separadorDeDia(const std::string& id, const std::string& rotulo) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, ("dia-" + id).c_str());
  gtk_widget_set_margin_top(linha, 10);
  gtk_widget_set_margin_bottom(linha, 6);
  gtk_widget_set_margin_start(linha, 16);
  gtk_widget_set_margin_end(linha, 16);
  GtkWidget* antes = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  GtkWidget* depois = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_valign(antes, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(depois, GTK_ALIGN_CENTER);
  gtk_widget_set_opacity(antes, 0.4);
  gtk_widget_set_opacity(depois, 0.4);
  GtkWidget* texto = gtk_label_new(rotulo.c_str());
  gtk_widget_set_name(texto, "rotulo-do-dia");
  gtk_style_context_add_class(gtk_widget_get_style_context(texto), "dim-label");
  gtk_label_set_ellipsize(GTK_LABEL(texto), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(linha), antes, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha), texto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), depois, TRUE, TRUE, 0);
  gtk_widget_show_all(linha);
  return linha;
}

// The divider and the day separator come and go with the neighbours.
void acertarCabecalhos(GtkWidget* conteudo, const DadosDoItem& d) {
  auto* divisor = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(conteudo), "divisor"));
  if (d.divisor && !divisor) {
    divisor = DivisorDeTurno();
    gtk_widget_set_name(divisor, ("turno-" + d.mensagem.id()).c_str());
    gtk_box_pack_start(GTK_BOX(conteudo), divisor, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(conteudo), divisor, 0);
    g_object_set_data(G_OBJECT(conteudo), "divisor", divisor);
  } else if (!d.divisor && divisor) {
    gtk_widget_destroy(divisor);
    g_object_set_data(G_OBJECT(conteudo), "divisor", nullptr);
  }
  auto* dia = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(conteudo), "dia"));
  const char* rotuloAtual = static_cast<const char*>(g_object_get_data(G_OBJECT(conteudo), "rotulo-do-dia"));
  if (dia && (!d.dia || !rotuloAtual || *d.dia != rotuloAtual)) {
    gtk_widget_destroy(dia);
    dia = nullptr;
    g_object_set_data(G_OBJECT(conteudo), "dia", nullptr);
    g_object_set_data(G_OBJECT(conteudo), "rotulo-do-dia", nullptr);
  }
  if (d.dia && !dia) {
    dia = separadorDeDia(d.mensagem.id(), *d.dia);
    gtk_box_pack_start(GTK_BOX(conteudo), dia, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(conteudo), dia, d.divisor ? 1 : 0);
    g_object_set_data(G_OBJECT(conteudo), "dia", dia);
    g_object_set_data_full(G_OBJECT(conteudo), "rotulo-do-dia", g_strdup(d.dia->c_str()), g_free);
  }
}

GtkWidget* criarConteudo(AppState& estado, const DadosDoItem& d) {
  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(conteudo, ("conteudo-" + d.mensagem.id()).c_str());
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(linha, ("linha-" + d.mensagem.id()).c_str());
  gtk_widget_set_margin_start(linha, 16);
  gtk_widget_set_margin_end(linha, 16);
  gtk_widget_set_margin_top(linha, 4);
  gtk_widget_set_margin_bottom(linha, 4);
  GtkWidget* vista = MessageView(estado, d.entradas());
  // The person's messages on the right, everything else on the left; in a
  // shared chat the message's author decides, inside its own view.
  const bool daPessoa = d.mensagem.role == "user" && !d.mensagem.autor();
  gtk_widget_set_halign(linha, daPessoa ? GTK_ALIGN_END : GTK_ALIGN_FILL);
  gtk_box_pack_start(GTK_BOX(linha), vista, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(conteudo), linha, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(conteudo), "vista", vista);
  acertarCabecalhos(conteudo, d);
  gtk_widget_show_all(conteudo);
  return conteudo;
}

void atualizarConteudo(GtkWidget* conteudo, const DadosDoItem& d) {
  acertarCabecalhos(conteudo, d);
  if (auto* vista = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(conteudo), "vista")))
    atualizarMessageView(vista, d.entradas());
}

double suavizar(double x) { return 1 - std::pow(1 - x, 3); }

// Where the first build starts: the last messages up to about a screen of
// text; the older ones follow in idle slices as the top is near.
std::size_t inicioDoPrimeiroQuadro(const std::vector<const Message*>& visiveis) {
  const std::size_t n = visiveis.size();
  std::size_t i = n, texto = 0;
  while (i > 0 && n - i < ListaDeMensagens::kLoteInicial) {
    --i;
    for (const auto& p : visiveis[i]->parts) texto += p.text() ? p.text()->size() : 0;
    if (texto >= ListaDeMensagens::kTextoDoPrimeiroQuadro && n - i >= ListaDeMensagens::kMinimoDoPrimeiroQuadro) break;
  }
  return i;
}

// What the cards under and inside an answer show beyond the message list's
// own signature: the task run and every field of the actions.
std::string assinaturaDosCartoes(const Message& m) {
  std::string s = m.execucao ? m.execucao->toJson().dump() : std::string();
  for (const auto& a : m.acoes) s += a.jsonCodificado();
  return std::to_string(std::hash<std::string>{}(s));
}

} // namespace

ListaDeMensagens* ListaDeMensagens::criar(AppState& estado, Fonte fonte) {
  auto* l = new ListaDeMensagens(estado, std::move(fonte));
  g_object_set_data_full(G_OBJECT(l->raiz_), "zerezi-lista-de-mensagens", l,
                         [](gpointer p) { delete static_cast<ListaDeMensagens*>(p); });
  g_signal_connect(l->raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* l = static_cast<ListaDeMensagens*>(d);
                     for (unsigned* fonte : {&l->conferencia_, &l->fimDaRolagem_, &l->extensao_}) {
                       if (*fonte) g_source_remove(*fonte);
                       *fonte = 0;
                     }
                     if (l->animacao_) gtk_widget_remove_tick_callback(l->rolagem_, l->animacao_);
                     l->animacao_ = 0;
                     l->vida_.reset();
                     l->itens_.clear();
                     l->ordem_.clear();
                   }),
                   l);
  return l;
}

ListaDeMensagens* ListaDeMensagens::de(GtkWidget* widget) {
  return widget ? static_cast<ListaDeMensagens*>(g_object_get_data(G_OBJECT(widget), "zerezi-lista-de-mensagens"))
                : nullptr;
}

ListaDeMensagens::ListaDeMensagens(AppState& estado, Fonte fonte) : estado_(estado), fonte_(std::move(fonte)) {
  montar();
}

ListaDeMensagens::~ListaDeMensagens() {
  limparAncora();
  for (unsigned fonte : {conferencia_, fimDaRolagem_, extensao_})
    if (fonte) g_source_remove(fonte);
}

void ListaDeMensagens::montar() {
  raiz_ = gtk_overlay_new();
  gtk_widget_set_name(raiz_, "area-de-mensagens");
  rolagem_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem_, "lista-de-mensagens");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem_), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(rolagem_, TRUE);
  caixa_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa_, "mensagens");
  gtk_widget_set_margin_top(caixa_, kEspacoAcima);
  gtk_widget_set_margin_bottom(caixa_, kEspacoAbaixo);
  // Whatever the scroll, no message line runs under the floating buttons.
  gtk_widget_set_margin_end(caixa_, kFaixaDosBotoes);
  gtk_widget_set_valign(caixa_, GTK_ALIGN_END);
  gtk_container_add(GTK_CONTAINER(rolagem_), caixa_);
  gtk_container_add(GTK_CONTAINER(raiz_), rolagem_);
  ajuste_ = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem_));

  g_signal_connect_after(caixa_, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer d) {
                           static_cast<ListaDeMensagens*>(d)->aoAlocar();
                         }),
                         this);
  g_signal_connect(ajuste_, "value-changed", G_CALLBACK(+[](GtkAdjustment*, gpointer d) {
                     static_cast<ListaDeMensagens*>(d)->aoRolar();
                   }),
                   this);

  botaoFim_ = gtk_button_new_from_icon_name("go-bottom-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(botaoFim_, "ir-para-o-fim");
  gtk_widget_set_tooltip_text(botaoFim_, t("Ir para o fim"));
  atk_object_set_name(gtk_widget_get_accessible(botaoFim_), t("Ir para o fim"));
  gtk_style_context_add_class(gtk_widget_get_style_context(botaoFim_), "circular");
  gtk_widget_set_size_request(botaoFim_, kLadoDoBotao, kLadoDoBotao);
  gtk_widget_set_halign(botaoFim_, GTK_ALIGN_CENTER);
  gtk_widget_set_no_show_all(botaoFim_, TRUE);
  g_signal_connect(botaoFim_, "clicked", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* l = static_cast<ListaDeMensagens*>(d);
                     l->seguir();
                     l->irParaOFim(true);
                   }),
                   this);
  // One column, so that the buttons stack and never cover each other.
  botoesFlutuantes_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(botoesFlutuantes_, "botoes-flutuantes");
  gtk_widget_set_halign(botoesFlutuantes_, GTK_ALIGN_END);
  gtk_widget_set_valign(botoesFlutuantes_, GTK_ALIGN_END);
  gtk_widget_set_margin_end(botoesFlutuantes_, kMargemDosBotoes);
  gtk_widget_set_margin_bottom(botoesFlutuantes_, kMargemDosBotoes);
  gtk_box_pack_start(GTK_BOX(botoesFlutuantes_), botaoFim_, FALSE, FALSE, 0);
  gtk_overlay_add_overlay(GTK_OVERLAY(raiz_), botoesFlutuantes_);
  gtk_widget_show_all(raiz_);
  gtk::marcarQueSegueOFim(rolagem_, seguindo_);
}

void ListaDeMensagens::adicionarBotaoFlutuante(GtkWidget* botao) {
  gtk_widget_set_halign(botao, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(botoesFlutuantes_), botao, FALSE, FALSE, 0);
}

std::size_t ListaDeMensagens::vistasVivas() const {
  std::size_t n = 0;
  for (const auto& [id, item] : itens_) n += item.viva->temConteudo() ? 1 : 0;
  return n;
}

void ListaDeMensagens::recomecar() {
  for (const auto& id : ordem_) gtk_widget_destroy(itens_.at(id).viva->widget());
  itens_.clear();
  ordem_.clear();
  inicio_ = 0;
  quantidade_ = 0;
  limparAncora();
  seguindo_ = true;
  mostrarBotao();
}

void ListaDeMensagens::atualizar() { reconciliar(fonte_.visiveis()); }

void ListaDeMensagens::reconciliar(const std::vector<const Message*>& visiveis, std::optional<std::size_t> novoInicio) {
  const std::size_t n = visiveis.size();
  std::size_t inicio = inicioDoPrimeiroQuadro(visiveis);
  if (novoInicio) {
    inicio = std::min(*novoInicio, n);
  } else if (!ordem_.empty()) {
    // The first item made stays first; new messages join at the end.
    const std::string& primeiro = ordem_.front();
    auto it = std::find_if(visiveis.begin(), visiveis.end(), [&](const Message* m) { return m->id() == primeiro; });
    if (it != visiveis.end()) inicio = static_cast<std::size_t>(it - visiveis.begin());
    else inicio = n > quantidade_ ? n - quantidade_ : 0;
  }
  if (!ordem_.empty() && inicio < inicio_ && !seguindo_) anotarAncora();
  inicio_ = inicio;

  const std::optional<std::string> transmitindoId = fonte_.transmitindoId ? fonte_.transmitindoId() : std::nullopt;
  const bool compartilhada = fonte_.compartilhada && fonte_.compartilhada();
  const Store& store = nucleo(estado_).store;
  chat_page::AparenciaDaConversa aparencia{store.densidadeDaConversa(), store.estiloDosLinksDaConversa(),
                                           store.mostrarCartoesDeFontes(), store.tamanhoDosCartoesDeFontes()};
  const std::int64_t agora = NucleoDoEstado::nowMs();

  std::vector<std::string> novaOrdem;
  novaOrdem.reserve(n - inicio_);
  for (std::size_t i = inicio_; i < n; ++i) {
    const Message& atual = *visiveis[i];
    const Message* anterior = i > 0 ? visiveis[i - 1] : nullptr;
    const Message* proxima = i + 1 < n ? visiveis[i + 1] : nullptr;
    const bool continua = chat_page::continuaRespostaVisual(anterior, atual);
    const bool fecha = !proxima || !chat_page::continuaRespostaVisual(&atual, *proxima);
    std::optional<std::string> texto;
    if (atual.role == "assistant" && fecha) {
      // Only the messages of this answer are needed: build a slice.
      std::size_t j = i;
      while (j > 0 && chat_page::continuaRespostaVisual(visiveis[j - 1], *visiveis[j])) --j;
      std::vector<Message> bloco;
      for (std::size_t k = j; k <= i; ++k) bloco.push_back(*visiveis[k]);
      texto = chat_page::textoDaRespostaVisual(bloco, bloco.size() - 1);
    }
    const bool transmitindo = estadoVisual_.estaTransmitindo(atual, transmitindoId && *transmitindoId == atual.id());
    const bool divisor = !compartilhada && divisor_turno::separarTurnos(anterior, atual);
    std::optional<std::string> dia;
    if (!compartilhada && chat_page::mudouDeDia(anterior, atual)) dia = chat_page::rotuloDoDia(atual.createdAt, agora);

    std::string assinatura = chat_page::assinaturaDaMensagem(atual, anterior, {.continua = continua, .fecha = fecha},
                                                             texto, aparencia);
    assinatura += std::string("|") + (divisor ? "d" : "") + '|' + dia.value_or("");
    assinatura += '|' + assinaturaDosCartoes(atual);

    auto [it, novo] = itens_.try_emplace(atual.id());
    Item& item = it->second;
    if (novo) item.viva = MensagemViva::criar(atual.id());
    novaOrdem.push_back(atual.id());
    // An item last drawn live is drawn once more when its answer settles.
    const bool construir = item.memo.precisaConstruir(assinatura, transmitindo);
    if (!construir && !novo && !item.transmitindo) continue;
    item.transmitindo = transmitindo;

    auto dados = std::make_shared<DadosDoItem>(DadosDoItem{atual, divisor, dia, continua, fecha, texto, transmitindo,
                                                           aparencia, {}, {}, {}});
    if (transmitindo) {
      for (auto& [lugar, rotulo] : motorDeTurnos(estado_).ferramentasIntercaladasDe(atual.conversationId))
        dados->ferramentasEmCurso.push_back({static_cast<int>(lugar), std::move(rotulo)});
      dados->escrevendoAgora = motorDeTurnos(estado_).escrevendoAgoraDe(atual.conversationId);
    }
    std::weak_ptr<int> vivo = vida_;
    dados->aoAgir = [this, vivo, m = atual](const std::string& acao) {
      if (!vivo.expired() && fonte_.aoAgir) fonte_.aoAgir(m, acao);
    };
    AppState* estado = &estado_;
    item.viva->definir({.criar = [estado, dados] { return criarConteudo(*estado, *dados); },
                        .atualizar = [dados](GtkWidget* w) { atualizarConteudo(w, *dados); }});
  }

  // Items of messages gone or scrolled out of the made range go away.
  std::unordered_map<std::string, bool> querido;
  for (const auto& id : novaOrdem) querido[id] = true;
  for (auto it = itens_.begin(); it != itens_.end();) {
    if (querido.count(it->first)) {
      ++it;
      continue;
    }
    gtk_widget_destroy(it->second.viva->widget());
    it = itens_.erase(it);
  }
  // Place the slots in order, touching only those out of place.
  for (std::size_t j = 0; j < novaOrdem.size(); ++j) {
    GtkWidget* slot = itens_.at(novaOrdem[j]).viva->widget();
    if (gtk_widget_get_parent(slot) != caixa_) {
      gtk_box_pack_start(GTK_BOX(caixa_), slot, FALSE, FALSE, 0);
      gtk_widget_show(slot);
      gtk_box_reorder_child(GTK_BOX(caixa_), slot, static_cast<int>(j));
    } else if (j >= ordem_.size() || ordem_[j] != novaOrdem[j]) {
      gtk_box_reorder_child(GTK_BOX(caixa_), slot, static_cast<int>(j));
    }
  }
  ordem_ = std::move(novaOrdem);
  quantidade_ = n - inicio_;
  mostrarBotao();
  agendarConferencia();
}

void ListaDeMensagens::limparAncora() {
  ancora_.clear();
  if (ancoraFina_) g_object_remove_weak_pointer(G_OBJECT(ancoraFina_), reinterpret_cast<gpointer*>(&ancoraFina_));
  ancoraFina_ = nullptr;
}

namespace {

// The innermost widget at the top of the view inside `slot`, going down
// through vertical boxes and grids (their highest child reaching below `valor`),
// horizontal ones (their tallest child: a message's column beside its
// avatar) and single-child containers.
GtkWidget* widgetNoTopo(GtkWidget* slot, GtkWidget* caixa, double valor) {
  GtkWidget* atual = slot;
  for (int profundidade = 0; profundidade < 40; ++profundidade) {
    GtkWidget* proximo = nullptr;
    if (GTK_IS_BOX(atual) || GTK_IS_GRID(atual)) {
      const bool vertical = GTK_IS_GRID(atual) ||
                            gtk_orientable_get_orientation(GTK_ORIENTABLE(atual)) == GTK_ORIENTATION_VERTICAL;
      GList* filhos = gtk_container_get_children(GTK_CONTAINER(atual));
      int maior = 0, topo = 0;
      for (GList* l = filhos; l; l = l->next) {
        auto* f = GTK_WIDGET(l->data);
        int x = 0, y = 0;
        if (!gtk_widget_get_mapped(f) || !gtk_widget_translate_coordinates(f, caixa, 0, 0, &x, &y)) continue;
        const int altura = gtk_widget_get_allocated_height(f);
        // A grid lists its children in no order of place: the highest wins.
        if (vertical && y + altura > valor && (!proximo || y < topo)) {
          proximo = f;
          topo = y;
        }
        if (!vertical && altura > maior) {
          maior = altura;
          proximo = f;
        }
      }
      g_list_free(filhos);
    } else if (GTK_IS_BIN(atual) && !GTK_IS_BUTTON(atual)) {
      proximo = gtk_bin_get_child(GTK_BIN(atual));
      if (proximo && !gtk_widget_get_mapped(proximo)) proximo = nullptr;
    }
    if (!proximo) break;
    atual = proximo;
  }
  return atual;
}

} // namespace

void ListaDeMensagens::anotarAncora() {
  limparAncora();
  const double valor = gtk_adjustment_get_value(ajuste_);
  for (const auto& id : ordem_) {
    GtkWidget* slot = itens_.at(id).viva->widget();
    GtkAllocation a;
    gtk_widget_get_allocation(slot, &a);
    if (a.y + a.height > valor) {
      ancora_ = id;
      deslocamentoDaAncora_ = a.y - static_cast<int>(valor);
      GtkWidget* fina = widgetNoTopo(slot, caixa_, valor);
      int x = 0, y = 0;
      if (fina != slot && gtk_widget_translate_coordinates(fina, caixa_, 0, 0, &x, &y)) {
        ancoraFina_ = fina;
        g_object_add_weak_pointer(G_OBJECT(fina), reinterpret_cast<gpointer*>(&ancoraFina_));
        deslocamentoFino_ = y - static_cast<int>(valor);
      }
      return;
    }
  }
}

double ListaDeMensagens::maximo() const {
  return std::max(0.0, gtk_adjustment_get_upper(ajuste_) - gtk_adjustment_get_page_size(ajuste_));
}

void ListaDeMensagens::moverPara(double valor) {
  movendo_ = true;
  gtk_adjustment_set_value(ajuste_, valor);
  ultimoValor_ = gtk_adjustment_get_value(ajuste_);
  movendo_ = false;
}

void ListaDeMensagens::aoAlocar() {
  if (seguindo_ && !animacao_) {
    if (nucleo(estado_).store.acompanharResposta() || gtk_adjustment_get_value(ajuste_) == 0) moverPara(maximo());
  } else if (!ancora_.empty()) {
    // Items made above the viewport must not move what the person reads.
    int x = 0, y = 0;
    if (ancoraFina_ && gtk_widget_translate_coordinates(ancoraFina_, caixa_, 0, 0, &x, &y)) {
      moverPara(y - deslocamentoFino_);
      agendarConferencia();
      return;
    }
    auto it = itens_.find(ancora_);
    if (it != itens_.end()) {
      GtkAllocation a;
      gtk_widget_get_allocation(it->second.viva->widget(), &a);
      moverPara(a.y - deslocamentoDaAncora_);
    }
  }
  agendarConferencia();
}

void ListaDeMensagens::aoRolar() {
  const double valor = gtk_adjustment_get_value(ajuste_);
  if (!movendo_) {
    const bool subiu = valor < ultimoValor_ - 0.5;
    // Up to the end from past it: the list clamping its end after rows went
    // away or grew shorter, not the person scrolling.
    const bool aparado = subiu && valor >= maximo() - 0.5;
    if (subiu && !aparado && seguindo_) {
      seguindo_ = false;
      mostrarBotao();
    }
    ultimoValor_ = valor;
    // A clamp in the middle of a layout keeps what is read where it was;
    // the allocation that follows puts it back in place.
    if (!seguindo_ && !(aparado && !ancora_.empty())) anotarAncora();
    // A scroll ends when no move came for a moment.
    if (fimDaRolagem_) g_source_remove(fimDaRolagem_);
    fimDaRolagem_ = g_timeout_add(
        150,
        +[](gpointer d) -> gboolean {
          auto* l = static_cast<ListaDeMensagens*>(d);
          l->fimDaRolagem_ = 0;
          l->aoFimDaRolagem();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  agendarConferencia();
}

void ListaDeMensagens::aoFimDaRolagem() {
  if (!seguindo_ && gtk_adjustment_get_value(ajuste_) >= maximo() - kDistanciaParaSeguir) {
    seguindo_ = true;
    limparAncora();
    mostrarBotao();
  }
}

void ListaDeMensagens::seguir() {
  seguindo_ = true;
  limparAncora();
  mostrarBotao();
}

void ListaDeMensagens::mostrarBotao() {
  const bool compartilhada = fonte_.compartilhada && fonte_.compartilhada();
  gtk_widget_set_visible(botaoFim_, !seguindo_ && !compartilhada);
  gtk::marcarQueSegueOFim(rolagem_, seguindo_);
}

void ListaDeMensagens::irParaOFim(bool animar) {
  if (gtk_adjustment_get_upper(ajuste_) <= 0) return;
  if (animacao_) gtk_widget_remove_tick_callback(rolagem_, animacao_);
  animacao_ = 0;
  if (!animar || !gtk_widget_get_mapped(rolagem_)) {
    moverPara(maximo());
    return;
  }
  animacaoDe_ = gtk_adjustment_get_value(ajuste_);
  animacaoInicio_ = g_get_monotonic_time();
  animacao_ = gtk_widget_add_tick_callback(
      rolagem_,
      +[](GtkWidget*, GdkFrameClock*, gpointer d) -> gboolean {
        auto* l = static_cast<ListaDeMensagens*>(d);
        const double x = std::min(1.0, (g_get_monotonic_time() - l->animacaoInicio_) / double(kDuracaoDoFimUs));
        l->moverPara(l->animacaoDe_ + (l->maximo() - l->animacaoDe_) * suavizar(x));
        if (x < 1.0) return G_SOURCE_CONTINUE;
        l->animacao_ = 0;
        // The last step may not move the value (a slow frame reached the end
        // already), so nothing else would look at the rows once it ends.
        l->agendarConferencia();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void ListaDeMensagens::aparar() {
  // Back at the end after reading far up: the rows far above go, so a
  // streaming answer lays out what is near the end only.
  if (!seguindo_ || animacao_ || ordem_.size() <= kLoteInicial + kLote || !gtk_widget_get_mapped(rolagem_)) return;
  const double pagina = gtk_adjustment_get_page_size(ajuste_);
  double altura = 0;
  std::size_t manter = 0;
  for (auto it = ordem_.rbegin(); it != ordem_.rend() && altura < 2 * pagina; ++it, ++manter)
    altura += gtk_widget_get_allocated_height(itens_.at(*it).viva->widget());
  manter = std::max(manter, kLoteInicial);
  if (ordem_.size() <= manter + kLote) return;
  const auto visiveis = fonte_.visiveis();
  if (visiveis.size() < manter) return;
  reconciliar(visiveis, visiveis.size() - manter);
}

void ListaDeMensagens::agendarConferencia() {
  if (conferencia_) return;
  // After the frame: which items are in view is known once laid out.
  conferencia_ = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        auto* l = static_cast<ListaDeMensagens*>(d);
        l->conferencia_ = 0;
        l->conferirItens();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void ListaDeMensagens::conferirItens() {
  for (const auto& id : ordem_) itens_.at(id).viva->voltouAMedir();
  aparar();
  // Near the top with older messages left: make the next ones.
  if (inicio_ > 0 && gtk_widget_get_mapped(rolagem_) && !extensao_ &&
      gtk_adjustment_get_value(ajuste_) < gtk_adjustment_get_page_size(ajuste_)) {
    extensao_ = g_idle_add(
        +[](gpointer d) -> gboolean {
          auto* l = static_cast<ListaDeMensagens*>(d);
          l->extensao_ = 0;
          if (l->inicio_ > 0) l->reconciliar(l->fonte_.visiveis(), l->inicio_ > kLote ? l->inicio_ - kLote : 0);
          return G_SOURCE_REMOVE;
        },
        this);
  }
}

} // namespace zerezi
