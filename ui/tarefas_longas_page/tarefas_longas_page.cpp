#include "ui/tarefas_longas_page/tarefas_longas_page.hpp"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "core/missoes/hardware_tarefa_longa.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/painel_recursos_tarefa/painel_recursos_tarefa.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/tarefas_longas_central/tarefas_longas_central.hpp"
#include "ui/tarefas_longas_page/estado_da_pagina.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr const char* kNomesDasAbas[] = {"missoes", "recursos", "ajustes"};
constexpr auto kIntervaloDaSondaPareada = std::chrono::seconds(8);

const char* nomeDaAba(AbaTarefasLongas a) { return kNomesDasAbas[static_cast<int>(a)]; }

} // namespace

// ---- derived values ----

std::vector<MissaoLonga> PaginaTarefasLongas::missoesVisiveis() const {
  std::vector<MissaoLonga> r;
  for (auto& m : MissoesLongas::instance().tudo())
    if (Tarefas::instance().conversaVisivel(m.conversaId)) r.push_back(std::move(m));
  return r;
}

std::optional<Projeto> PaginaTarefasLongas::projeto() const {
  if (!estado.current || !Tarefas::instance().conversaVisivel(estado.current->id())) return std::nullopt;
  if (estado.current->projeto.empty()) return std::nullopt;
  return Projetos::instance().porNome(estado.current->projeto);
}

bool PaginaTarefasLongas::modoPareado() const {
  const auto p = projeto();
  return p && p->onde == OndeMora::rede;
}

bool PaginaTarefasLongas::pareadoAtual() const {
  const auto p = projeto();
  return !identidadePareada.empty() && p && identidadePareada == p->identidadeEstavel();
}

HardwareTarefaLonga PaginaTarefasLongas::hardwareDaTela() const {
  return hardwareSsh ? *hardwareSsh : estado.store.hardware();
}

LimitesTarefaLonga PaginaTarefasLongas::limitesDaTela() const {
  return estado.store.limitesParaHardware(hardwareDaTela());
}

std::string PaginaTarefasLongas::contextoAgora() const {
  std::string c = estado.store.contaLocal();
  c.push_back('\0');
  if (estado.current) c += estado.current->id();
  c.push_back('\0');
  if (estado.current) c += estado.current->projeto;
  return c;
}

AbaTarefasLongas PaginaTarefasLongas::abaVisivel() const {
  if (abaEscolhida) return *abaEscolhida;
  if (!missoesVisiveis().empty()) return AbaTarefasLongas::missoes;
  if (modoPareado()) return AbaTarefasLongas::recursos;
  if (comControles()) return AbaTarefasLongas::ajustes;
  return AbaTarefasLongas::missoes;
}

// ---- drawing ----

bool paginaMostrada(const PaginaTarefasLongas& p) { return p.raiz && gtk_widget_get_mapped(p.raiz); }

GtkWidget* rotuloDaPagina(const std::string& texto, const char* classe, int linhas) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (linhas > 0) {
    gtk_label_set_lines(GTK_LABEL(l), linhas);
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  }
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  return l;
}

GtkWidget* textosDaLinha(const std::string& titulo, const std::string& linha, bool negrito) {
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), negrito ? tituloDaPagina(titulo) : rotuloDaPagina(titulo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), rotuloDaPagina(linha, "dim-label"), FALSE, FALSE, 0);
  return textos;
}

GtkWidget* tituloDaPagina(const std::string& texto) {
  GtkWidget* l = gtk_label_new(nullptr);
  gchar* m = g_markup_printf_escaped("<b>%s</b>", texto.c_str());
  gtk_label_set_markup(GTK_LABEL(l), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  return l;
}


namespace {

void rotularAba(PaginaTarefasLongas& p, AbaTarefasLongas aba, const std::string& texto) {
  GtkWidget* b = p.botoes[static_cast<int>(aba)];
  GtkWidget* rotulo = GTK_WIDGET(g_object_get_data(G_OBJECT(b), "rotulo"));
  gtk::definirTexto(rotulo, texto);
  atk_object_set_name(gtk_widget_get_accessible(b), texto.c_str());
  GtkStyleContext* s = gtk_widget_get_style_context(b);
  if (p.abaVisivel() == aba)
    gtk_style_context_add_class(s, "selecionado");
  else
    gtk_style_context_remove_class(s, "selecionado");
}

std::string rotuloDosRecursos() {
  return Idioma::locale().idioma == "pt" ? std::string("Recursos") : t(std::string("Recursos da tarefa"));
}

void desenharRecursos(PaginaTarefasLongas& p) {
  gtk::esvaziar(p.colunaRecursos);
  GtkWidget* painel = nullptr;
  if (p.modoPareado()) {
    // The panel reads what the page's probe last brought; it never asks the
    // device itself.
    std::optional<nlohmann::ordered_json> foto = p.pareadoAtual() ? p.fotoPareada : std::nullopt;
    painel = painelRecursosPareados([foto]() -> base::Tarefa<std::optional<nlohmann::ordered_json>> { co_return foto; });
  } else {
    painel = painelRecursosTarefa();
  }
  gtk_box_pack_start(GTK_BOX(p.colunaRecursos), painel, FALSE, FALSE, 0);
  gtk_widget_show_all(p.colunaRecursos);
}

} // namespace

void PaginaTarefasLongas::redesenhar(bool ajustes, bool recursos) {
  ajustesVelhos = ajustesVelhos || ajustes;
  recursosVelhos = recursosVelhos || recursos;
  if (redesenho) return;
  redesenho = g_idle_add(
      +[](gpointer d) -> gboolean {
        auto* p = static_cast<PaginaTarefasLongas*>(d);
        p->redesenho = 0;
        p->desenharAgora();
        return G_SOURCE_REMOVE;
      },
      this);
}

void PaginaTarefasLongas::desenharAgora() {
  const auto missoes = missoesVisiveis();
  int andando = 0;
  for (const auto& m : missoes) andando += m.emAndamento() ? 1 : 0;
  rotularAba(*this, AbaTarefasLongas::missoes, t(std::string("Missões")) + " · " + std::to_string(missoes.size()));
  rotularAba(*this, AbaTarefasLongas::recursos, rotuloDosRecursos());
  rotularAba(*this, AbaTarefasLongas::ajustes, t(std::string(comControles() ? "Ajustes" : "Sobre")));
  gtk::definirTexto(emExecucao, andando > 0 ? "● " + std::to_string(andando) + " " + t(std::string("em execução")) : "");
  gtk_widget_set_visible(emExecucao, andando > 0);
  const AbaTarefasLongas aba = abaVisivel();
  gtk_stack_set_visible_child_name(GTK_STACK(pilha), nomeDaAba(aba));
  // Each tab is built only when it shows; the others wait, marked old.
  if (aba == AbaTarefasLongas::missoes) atualizarCentralDeMissoes(central, missoes);
  if (aba == AbaTarefasLongas::recursos && recursosVelhos) {
    recursosVelhos = false;
    desenharRecursos(*this);
  }
  if (aba == AbaTarefasLongas::ajustes && ajustesVelhos) {
    ajustesVelhos = false;
    montarAjustesDaPagina(*this, colunaAjustes);
  }
}

// ---- probes ----

namespace {

base::Tarefa<void> sondarHardwareSsh(PaginaTarefasLongas* p, std::weak_ptr<int> vida, ClienteSsh* cliente) {
  auto sonda = detectarHardwareSshTarefaLonga(cliente);
  HardwareTarefaLonga hw = co_await std::move(sonda);
  if (vida.expired() || p->clienteSsh != cliente) co_return;
  p->hardwareSsh = hw;
  if (paginaMostrada(*p)) p->redesenhar();
}

void sondarSsh(PaginaTarefasLongas& p) {
  ClienteSsh* cliente = nullptr;
  if (p.estado.current)
    if (Terminal* t = Terminais::instance().existente(p.estado.current->id()))
      if (t->destino == Destino::ssh) cliente = t->clienteSsh();
  if (p.clienteLembrado && cliente == p.clienteSsh) return;
  p.clienteLembrado = true;
  p.clienteSsh = cliente;
  if (!cliente) {
    p.hardwareSsh.reset();
    p.redesenhar();
    return;
  }
  // The conservative limits show at once; the host's follow its answer.
  p.hardwareSsh = HardwareTarefaLonga{};
  p.redesenhar();
  base::disparar(sondarHardwareSsh(&p, p.vida, cliente), "[tarefas longas] hardware do host SSH");
}

void limparPareado(PaginaTarefasLongas& p) {
  p.identidadePareada.clear();
  p.pareadoConectado = false;
  p.pareadoComRecursos = false;
  p.fotoPareada.reset();
  p.inicioDaSondaPareada.reset();
}

struct SondaPareada {
  std::string identidade;
  std::string dono;
  bool conectado = false;
  bool comRecursos = false;
  std::optional<nlohmann::ordered_json> foto;
  std::chrono::steady_clock::time_point inicio;
};

base::Tarefa<void> sondarPareadoAgora(PaginaTarefasLongas* p, std::weak_ptr<int> vida, Projeto projeto,
                                      SondaPareada s) {
  if (std::shared_ptr<ClienteDePasta> cliente = PastasEmRede::instance().de(&projeto)) {
    try {
      auto ola = cliente->ola();
      const nlohmann::json r = co_await std::move(ola);
      s.conectado = true;
      s.comRecursos = r.is_object() && r.value("resourcesV1", false) == true;
    } catch (const std::exception&) {
    }
    if (s.comRecursos) try {
        auto pedir = cliente->recursosDasTarefas();
        const nlohmann::json foto = co_await std::move(pedir);
        s.foto = nlohmann::ordered_json::parse(foto.dump());
      } catch (const std::exception&) {
      }
  }
  if (vida.expired()) co_return;
  p->sondandoPareado = false;
  const auto agora = p->projeto();
  // Answers for another account or another project are dropped.
  if (!paginaMostrada(*p) || p->estado.store.chaveDoDonoDasTarefas() != s.dono || !agora ||
      agora->identidadeEstavel() != s.identidade)
    co_return;
  p->identidadePareada = s.identidade;
  p->pareadoConectado = s.conectado;
  p->pareadoComRecursos = s.comRecursos;
  p->fotoPareada = std::move(s.foto);
  p->inicioDaSondaPareada = s.inicio;
  p->redesenhar(true, true);
}

void sondarPareado(PaginaTarefasLongas& p, bool forcar) {
  const auto projeto = p.projeto();
  const std::string identidade = projeto && projeto->onde == OndeMora::rede ? projeto->identidadeEstavel() : "";
  if (identidade.empty()) {
    if (!p.identidadePareada.empty() || p.pareadoConectado) {
      limparPareado(p);
      if (paginaMostrada(p)) p.redesenhar(true, true);
    }
    return;
  }
  if (p.sondandoPareado) return;
  const auto agora = std::chrono::steady_clock::now();
  if (!forcar && identidade == p.identidadePareada && p.inicioDaSondaPareada &&
      agora - *p.inicioDaSondaPareada < kIntervaloDaSondaPareada)
    return;
  p.sondandoPareado = true;
  SondaPareada s{.identidade = identidade, .dono = p.estado.store.chaveDoDonoDasTarefas(), .inicio = agora};
  base::disparar(sondarPareadoAgora(&p, p.vida, *projeto, std::move(s)), "[tarefas longas] dispositivo pareado");
}

void aoMudarConversa(PaginaTarefasLongas& p) {
  const std::string c = p.contextoAgora();
  if (c != p.contexto && paginaMostrada(p)) {
    p.contexto = c;
    limparPareado(p);
    p.redesenhar(true, true);
  }
  sondarSsh(p);
  sondarPareado(p, false);
}

gboolean aoPulsar(gpointer d) {
  auto& p = *static_cast<PaginaTarefasLongas*>(d);
  if (paginaMostrada(p)) {
    bool andando = false;
    for (const auto& m : p.missoesVisiveis()) andando = andando || m.emAndamento();
    // Live durations: only the frame and the central follow the clock.
    if (andando) p.redesenhar(false);
  }
  ++p.ticks;
  if (p.ticks % 10 == 0) {
    _atualizarExecucoesExternas(p);
    sondarPareado(p, false);
  }
  if (p.ticks % 30 == 0) _sondarExecutores(p);
  return G_SOURCE_CONTINUE;
}

base::Tarefa<void> isolamento(PaginaTarefasLongas* p, std::weak_ptr<int> vida, std::uint64_t serie,
                              isolamento_tarefa::PoliticaRedeMissao rede) {
  auto diagnosticar = isolamento_tarefa::diagnosticarIsolamentoLocal(rede);
  auto d = co_await std::move(diagnosticar);
  if (vida.expired() || p->serieDoIsolamento != serie) co_return;
  p->diagnosticoIsolamento = std::move(d);
  p->redesenhar();
}

} // namespace

void PaginaTarefasLongas::iniciarIsolamento() {
  diagnosticoIsolamento.reset();
  const auto rede = estado.store.politicaRedeTarefaLonga() == "bloqueada"
                        ? isolamento_tarefa::PoliticaRedeMissao::semRede
                        : isolamento_tarefa::PoliticaRedeMissao::conformePermissoes;
  base::disparar(isolamento(this, vida, ++serieDoIsolamento, rede), "[tarefas longas] proteção deste aparelho");
}

// ---- frame ----

namespace {

GtkWidget* botaoDeAba(PaginaTarefasLongas& p, AbaTarefasLongas aba, const char* icone) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, (std::string("aba-tarefas-") + nomeDaAba(aba)).c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  gtk_style_context_add_class(gtk_widget_get_style_context(b), "tarefas-longas-aba");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(nullptr);
  gtk_box_pack_start(GTK_BOX(linha), rotulo, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  g_object_set_data(G_OBJECT(b), "rotulo", rotulo);
  gtk::aoClicar(b, [&p, aba] {
    p.abaEscolhida = aba;
    p.desenharAgora();
  });
  p.botoes[static_cast<int>(aba)] = b;
  return b;
}

// A scrolling list of the tab, centred, at most 920 wide; returns its column.
GtkWidget* rolagemDaAba(GtkWidget* pilha, AbaTarefasLongas aba) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, (std::string("rolagem-tarefas-") + nomeDaAba(aba)).c_str());
  GtkWidget* coluna = gtk::colunaRolavelCentrada(caixa, 12, 320);
  gtk_widget_set_size_request(coluna, -1, -1);
  gtk_widget_set_margin_top(coluna, 16);
  gtk_widget_set_margin_bottom(coluna, 24);
  // The column grows with the window up to 920 and no further.
  g_signal_connect(coluna, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle* a, gpointer) {
                     if (a->width > 920) gtk_widget_set_size_request(w, 920, -1);
                   }),
                   nullptr);
  gtk_stack_add_named(GTK_STACK(pilha), caixa, nomeDaAba(aba));
  return coluna;
}

void ouvir(PaginaTarefasLongas& p, base::Ouvivel& fonte, std::function<void()> f) {
  p.ouvintes.emplace_back(&fonte, fonte.adicionarOuvinte(std::move(f)));
}

void montarQuadro(PaginaTarefasLongas& p, bool embutida) {
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* abas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(abas, "abas-tarefas-longas");
  gtk_container_set_border_width(GTK_CONTAINER(abas), 6);
  gtk_box_pack_start(GTK_BOX(abas), botaoDeAba(p, AbaTarefasLongas::missoes, "mark-location-symbolic"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(abas), botaoDeAba(p, AbaTarefasLongas::recursos, "computer-symbolic"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(abas), botaoDeAba(p, AbaTarefasLongas::ajustes, "preferences-system-symbolic"), FALSE,
                     FALSE, 0);
  p.emExecucao = gtk_label_new(nullptr);
  gtk_widget_set_name(p.emExecucao, "tarefas-longas-em-execucao");
  gtk_widget_set_no_show_all(p.emExecucao, TRUE);
  gtk_box_pack_end(GTK_BOX(abas), p.emExecucao, FALSE, FALSE, 6);
  gtk_box_pack_start(GTK_BOX(corpo), abas, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  p.pilha = gtk_stack_new();
  gtk_widget_set_name(p.pilha, "tarefas-longas-abas");
  EntradasDaCentral entradas;
  entradas.controles = true;
  entradas.recursos = [&p](const MissaoLonga& m) -> GtkWidget* {
    if (!p.modoPareado()) return painelRecursosTarefa(m.conversaId);
    std::optional<nlohmann::ordered_json> foto = p.pareadoAtual() ? p.fotoPareada : std::nullopt;
    return painelRecursosPareados([foto]() -> base::Tarefa<std::optional<nlohmann::ordered_json>> { co_return foto; });
  };
  if (p.comControles())
    entradas.configurarLimites = [&p] {
      p.abaEscolhida = AbaTarefasLongas::ajustes;
      p.desenharAgora();
    };
  p.central = centralDeMissoes(std::move(entradas), p.missoesVisiveis());
  gtk_stack_add_named(GTK_STACK(p.pilha), p.central, nomeDaAba(AbaTarefasLongas::missoes));
  p.colunaRecursos = rolagemDaAba(p.pilha, AbaTarefasLongas::recursos);
  p.colunaAjustes = rolagemDaAba(p.pilha, AbaTarefasLongas::ajustes);
  gtk_box_pack_start(GTK_BOX(corpo), p.pilha, TRUE, TRUE, 0);

  // Each tab scrolls on its own, so the page itself does not.
  p.raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p.raiz, "tarefas_longas_page");
  gtk_box_pack_start(GTK_BOX(p.raiz), conta_extra::cabecalho(t("Tarefas longas"), embutida), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p.raiz), corpo, TRUE, TRUE, 0);
}

void abrirPagina(PaginaTarefasLongas& p) {
  p.contexto = p.contextoAgora();
  ouvir(p, MissoesLongas::instance(), [&p] { p.redesenhar(); });
  ouvir(p, CatalogoExecutoresExternos::instance(), [&p] { p.redesenhar(); });
  ouvir(p, ExecucoesExternas::instance(), [&p] { p.redesenhar(); });
  ouvir(p, p.estado, [&p] { aoMudarConversa(p); });
  p.iniciarIsolamento();
  sondarSsh(p);
  _sondarExecutores(p);
  sondarPareado(p, true);
  p.relogio = g_timeout_add_seconds(1, aoPulsar, &p);
}

void fecharPagina(PaginaTarefasLongas* p) {
  if (p->relogio) g_source_remove(p->relogio);
  if (p->redesenho) g_source_remove(p->redesenho);
  for (auto& [fonte, id] : p->ouvintes) fonte->removerOuvinte(id);
  delete p;
}

} // namespace

GtkWidget* tarefasLongasPage(AppState& estado, bool acompanhar, bool embutida) {
  auto* p = new PaginaTarefasLongas(estado, acompanhar);
  montarQuadro(*p, embutida);
  instalarEstiloDaPagina();
  g_signal_connect(p->raiz, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer d) { fecharPagina(static_cast<PaginaTarefasLongas*>(d)); }), p);
  gtk_widget_show_all(p->raiz);
  abrirPagina(*p);
  p->desenharAgora();
  return p->raiz;
}

void instalarPaginaDeTarefasLongas() {
  PaginasDosAjustes::registrar("tarefas-longas", [](AppState& estado, bool embutida) {
    return tarefasLongasPage(estado, false, embutida);
  });
}

} // namespace zerezi
