#include "ui/terminal/terminal_view.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/area_trabalho/visualizadores_de_arquivo.hpp"
#include "core/ferramentas/executor/acesso_remoto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/formulario_ssh/formulario_ssh.hpp"
#include "ui/menus/largura.hpp"
#include "ui/terminal/emulador_na_tela.hpp"
#include "ui/terminal/leitura_da_saida.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/tamanho_estavel.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

constexpr const char* kChaveDaVistaDoTerminal = "zerezi-terminal-view";

const char* kCssDaVistaDoTerminal = R"(
.terminal-barra { min-height: 36px; padding: 0 6px; }
.terminal-ligado { color: #16A34A; }
.terminal-desligado { opacity: 0.6; }
.terminal-projeto { font-size: smaller; opacity: 0.7; }
.terminal-saida { padding: 2px 6px; }
.terminal-testes-ok { color: #16A34A; }
.terminal-testes-falhou, .terminal-problemas-erro { color: @error_color; }
.terminal-aviso { padding: 6px 10px; }
.terminal-aviso-bloqueado { background-color: alpha(@error_color, 0.15); color: @error_color; }
.terminal-aviso-neutro { background-color: alpha(currentColor, 0.06); }
.terminal-lugar-ligado { background-color: alpha(@theme_selected_bg_color, 0.25); }
)";

struct VistaDoTerminal {
  std::optional<std::string> id;
  Terminal* term = nullptr;
  std::string chaveDoTerminal; // its id in the registry
  GtkWidget* raiz = nullptr;
  GtkWidget* barra = nullptr;
  GtkWidget* saida = nullptr;
  GtkWidget* aviso = nullptr;
  GtkWidget* lugar = nullptr; // holds the emulator's widget while shown
  GtkWidget* emulador = nullptr;
  base::Ouvivel::Id ouvinteDoTerminal = 0, ouvinteDasPermissoes = 0, ouvinteDaArea = 0, ouvinteDosProjetos = 0;
  unsigned releitura = 0, reconstrucao = 0;
  int releituras = 0;
  std::vector<ProblemaCodigo> problemas;
  std::optional<ResumoTestes> resumo;
  bool mostrada = false;
  gulong aoApertar = 0, aoSoltar = 0, aoMudarTema = 0;
  double apertoX = -1, apertoY = -1;
  std::shared_ptr<bool> viva = std::make_shared<bool>(true);
  base::EscopoDeTarefas escopo;
};

VistaDoTerminal* vistaDe(GtkWidget* w) {
  return static_cast<VistaDoTerminal*>(g_object_get_data(G_OBJECT(w), kChaveDaVistaDoTerminal));
}

bool local(const Terminal& t) { return t.destino == Destino::local; }

// None once the registry dropped the terminal (its conversation deleted): a
// cell can outlive it until it closes, and must not touch it meanwhile.
Terminal* terminalDaVista(const VistaDoTerminal* v) {
  return Terminais::instance().existente(v->chaveDoTerminal) == v->term ? v->term : nullptr;
}

void reconstruir(VistaDoTerminal* v);
base::Tarefa<void> abrirNaLinha(VistaDoTerminal* v, std::string caminho, int linha);

void adicionarClasse(GtkWidget* w, const char* classe) {
  gtk_style_context_add_class(gtk_widget_get_style_context(w), classe);
}

// ---- the project the view opens references in ----

std::optional<Projeto> projetoDaConversa(const VistaDoTerminal& v) {
  if (!v.id) {
    if (Permissoes::naCercaDaDazudir()) return std::nullopt;
    return Projetos::instance().atual;
  }
  const auto ini = v.id->find_first_not_of(" \t"), fim = v.id->find_last_not_of(" \t");
  const std::string id = ini == std::string::npos ? std::string() : v.id->substr(ini, fim - ini + 1);
  AppState& estado = NucleoDoEstado::instance();
  std::string nome;
  const auto& atual = nucleo(estado).current;
  if (atual && atual->id() == id) nome = atual->projeto;
  if (nome.find_first_not_of(" \t") == std::string::npos) {
    nome.clear();
    for (const auto& c : listaDeConversas(estado).conversations)
      if (c.id() == id) {
        nome = c.projeto;
        break;
      }
  }
  if (nome.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
  return Projetos::instance().porNome(nome);
}

// ---- the header bar ----

GtkWidget* botaoDoLugar(const char* icone, const char* nome, const char* dica, bool ligado,
                        std::function<void()> tocar) {
  GtkWidget* b = gtk::botaoDeIcone(icone, nome, t(dica));
  if (ligado) adicionarClasse(b, "terminal-lugar-ligado");
  gtk::aoClicar(b, std::move(tocar));
  return b;
}

// Exactly one of the two places shows the terminal after a tap.
GtkWidget* lugarDoTerminal() {
  auto& area = AreaTrabalho::instance();
  const bool aoLado = area.lateralAberto() == Painel::terminal;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_box_pack_start(GTK_BOX(caixa),
                     botaoDoLugar("go-bottom-symbolic", "terminal-embaixo", "Terminal embaixo", area.docaAberta(), [] {
                       auto& a = AreaTrabalho::instance();
                       if (!a.docaAberta()) a.alternarDoca();
                       if (a.lateralAberto() == Painel::terminal) a.abrirPainelEm(Painel::terminal);
                     }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa),
                     botaoDoLugar("view-dual-symbolic", "terminal-ao-lado", "Terminal ao lado", aoLado, [] {
                       auto& a = AreaTrabalho::instance();
                       if (a.lateralAberto() != Painel::terminal) a.abrirPainelEm(Painel::terminal);
                       if (a.docaAberta()) a.alternarDoca();
                     }),
                     FALSE, FALSE, 0);
  return caixa;
}

base::Tarefa<void> escolherDestino(GtkWidget* ancora, GtkWidget* vista, Terminal& terminal,
                                   std::shared_ptr<bool> viva) {
  const bool eraLocal = local(terminal);
  const std::string conectadoEm =
      terminal.conectado() ? std::string(t("Conectado em")) + " " + terminal.titulo() : t("Nenhum servidor conectado");
  largura::ConstrutorDeEscolha<std::string> construtor = [eraLocal, conectadoEm](
                                                          std::function<void(std::string)> escolher,
                                                          std::function<void()>) -> GtkWidget* {
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* rotulo = nullptr;
    GtkWidget* b = gtk::botaoDeLinha("terminal-destino-local", "utilities-terminal-symbolic", t("Este computador"),
                                     &rotulo);
    gtk_widget_set_tooltip_text(b, t("O terminal desta máquina"));
    if (eraLocal)
      gtk_box_pack_end(GTK_BOX(gtk_bin_get_child(GTK_BIN(b))),
                       gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
    gtk::aoClicar(b, [escolher] { escolher("local"); });
    gtk_box_pack_start(GTK_BOX(lista), b, FALSE, FALSE, 0);
    GtkWidget* ssh = gtk::botaoDeLinha("terminal-destino-ssh", "network-server-symbolic", t("Servidor por SSH"));
    gtk_widget_set_tooltip_text(ssh, conectadoEm.c_str());
    gtk::aoClicar(ssh, [escolher] { escolher("ssh"); });
    gtk_box_pack_start(GTK_BOX(lista), ssh, FALSE, FALSE, 0);
    gtk_widget_show_all(lista);
    return lista;
  };
  auto escolha = largura::escolherNoDropdown<std::string>(ancora, std::move(construtor),
                                                          {.largura = 440, .alturaMax = 300});
  const std::optional<std::string> r = co_await std::move(escolha);
  if (!r || !*viva) co_return;
  if (*r == "local") {
    // Does nothing when it already runs here.
    auto usar = terminal.usarLocal();
    co_await std::move(usar);
    auto abrir = terminal.abrir();
    co_await std::move(abrir);
  } else if (*r == "ssh") {
    gtk::WidgetVivo contexto(vista);
    if (!contexto.naTela()) co_return;
    auto conexao = conectarSsh(vista, terminal);
    co_await std::move(conexao);
  }
}

void montarBarra(VistaDoTerminal* v) {
  gtk::esvaziar(v->barra);
  Terminal& term = *v->term;
  GtkWidget* icone = gtk_image_new_from_icon_name(local(term) ? "utilities-terminal-symbolic" : "network-server-symbolic",
                                                  GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(icone, "terminal-icone");
  adicionarClasse(icone, term.aberto ? "terminal-ligado" : "terminal-desligado");
  gtk_box_pack_start(GTK_BOX(v->barra), icone, FALSE, FALSE, 0);

  GtkWidget* titulo = gtk_label_new(term.titulo().c_str());
  gtk_widget_set_name(titulo, "terminal-titulo");
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(v->barra), titulo, FALSE, FALSE, 0);

  if (!Permissoes::naCercaDaDazudir()) {
    if (const auto& p = Projetos::instance().atual) {
      GtkWidget* projeto = gtk_label_new(p->rotulo().c_str());
      gtk_widget_set_name(projeto, "terminal-projeto");
      gtk_label_set_ellipsize(GTK_LABEL(projeto), PANGO_ELLIPSIZE_END);
      adicionarClasse(projeto, "terminal-projeto");
      gtk_box_pack_start(GTK_BOX(v->barra), projeto, FALSE, FALSE, 0);
    }
  }
  gtk_box_pack_start(GTK_BOX(v->barra), gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0), TRUE, TRUE, 0);
  if (!v->id) gtk_box_pack_start(GTK_BOX(v->barra), lugarDoTerminal(), FALSE, FALSE, 0);

  GtkWidget* destino = gtk::botaoDeIcone("network-workgroup-symbolic", "terminal-destino", t("Escolher onde rodar"));
  gtk::aoClicar(destino, [v, destino] {
    if (Terminal* alvo = terminalDaVista(v))
      v->escopo.disparar(escolherDestino(destino, v->raiz, *alvo, v->viva), "escolher onde o terminal roda");
  });
  GtkWidget* limpar = gtk::botaoDeIcone("edit-clear-all-symbolic", "terminal-limpar", t("Limpar"));
  gtk::aoClicar(limpar, [v] {
    if (Terminal* alvo = terminalDaVista(v)) alvo->limpar();
  });
  GtkWidget* encerrar = gtk::botaoDeIcone("process-stop-symbolic", "terminal-encerrar", t("Encerrar sessão"));
  gtk_widget_set_sensitive(encerrar, term.aberto);
  gtk::aoClicar(encerrar, [v] {
    if (Terminal* alvo = terminalDaVista(v)) v->escopo.disparar(alvo->fechar(), "encerrar o terminal");
  });
  for (GtkWidget* b : {destino, limpar, encerrar}) gtk_box_pack_start(GTK_BOX(v->barra), b, FALSE, FALSE, 0);
  gtk_widget_show_all(v->barra);
}

// ---- the output bar and the problem list ----

std::string subtituloDoProblema(const ProblemaCodigo& p) {
  const auto barra = p.caminho.find_last_of("/\\");
  std::string s = (barra == std::string::npos ? p.caminho : p.caminho.substr(barra + 1)) + ":" + std::to_string(p.linha);
  if (!p.codigo.empty()) s += " · " + p.codigo;
  return s;
}

void mostrarProblemas(VistaDoTerminal* v) {
  if (v->problemas.empty()) return;
  auto problemas = v->problemas;
  auto viva = v->viva;
  largura::mostrarPainel(
      [v, problemas, viva](std::function<void()> fechar) -> GtkWidget* {
        GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
        gtk_widget_set_name(lista, "terminal-lista-de-problemas");
        for (const auto& p : problemas) {
          const char* icone = p.severidade == SeveridadeProblema::erro    ? "dialog-error-symbolic"
                              : p.severidade == SeveridadeProblema::aviso ? "dialog-warning-symbolic"
                                                                          : "dialog-information-symbolic";
          GtkWidget* linha = gtk_button_new();
          gtk_button_set_relief(GTK_BUTTON(linha), GTK_RELIEF_NONE);
          GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
          GtkWidget* img = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
          if (p.severidade == SeveridadeProblema::erro) adicionarClasse(img, "terminal-problemas-erro");
          gtk_box_pack_start(GTK_BOX(caixa), img, FALSE, FALSE, 0);
          GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
          GtkWidget* titulo = gtk_label_new(p.mensagem.c_str());
          gtk_label_set_lines(GTK_LABEL(titulo), 2);
          gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
          gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
          gtk_label_set_xalign(GTK_LABEL(titulo), 0);
          GtkWidget* sub = gtk_label_new(subtituloDoProblema(p).c_str());
          gtk_label_set_xalign(GTK_LABEL(sub), 0);
          adicionarClasse(sub, "dim-label");
          gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
          gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
          gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
          gtk_container_add(GTK_CONTAINER(linha), caixa);
          gtk::aoClicar(linha, [v, p, viva, fechar] {
            fechar();
            if (*viva) v->escopo.disparar(abrirNaLinha(v, p.caminho, p.linha), "abrir o problema do terminal");
          });
          gtk_box_pack_start(GTK_BOX(lista), linha, FALSE, FALSE, 0);
        }
        gtk_widget_show_all(lista);
        return lista;
      },
      {.rolarConteudo = true, .nome = "terminal-problemas"});
}

// The box itself is left out of its parent's show_all (it shows only with
// content), so its children are shown here.
void mostrarConteudo(GtkWidget* caixa) {
  gtk_container_foreach(GTK_CONTAINER(caixa), [](GtkWidget* w, gpointer) { gtk_widget_show_all(w); }, nullptr);
}

void montarSaida(VistaDoTerminal* v) {
  gtk::esvaziar(v->saida);
  const bool mostrar = !v->problemas.empty() || v->resumo;
  gtk_widget_set_visible(v->saida, mostrar);
  if (!mostrar) return;
  if (!v->problemas.empty()) {
    bool erro = false;
    for (const auto& p : v->problemas) erro = erro || p.severidade == SeveridadeProblema::erro;
    GtkWidget* b = gtk::botaoDeLinha("terminal-problemas", erro ? "dialog-error-symbolic" : "dialog-warning-symbolic",
                                     std::to_string(v->problemas.size()) + " " + t("Problemas"));
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    adicionarClasse(b, erro ? "terminal-problemas-erro" : "dim-label");
    gtk::aoClicar(b, [v] { mostrarProblemas(v); });
    gtk_box_pack_start(GTK_BOX(v->saida), b, FALSE, FALSE, 0);
  }
  if (v->resumo) {
    GtkWidget* testes = gtk_label_new(linhaDosTestes(*v->resumo).c_str());
    gtk_widget_set_name(testes, "terminal-testes");
    gtk_label_set_ellipsize(GTK_LABEL(testes), PANGO_ELLIPSIZE_END);
    adicionarClasse(testes, v->resumo->falharam < 1 ? "terminal-testes-ok" : "terminal-testes-falhou");
    gtk_box_pack_start(GTK_BOX(v->saida), testes, FALSE, FALSE, 0);
  }
  mostrarConteudo(v->saida);
}

// ---- the notice line ----

void montarAviso(VistaDoTerminal* v) {
  gtk::esvaziar(v->aviso);
  GtkStyleContext* ctx = gtk_widget_get_style_context(v->aviso);
  gtk_style_context_remove_class(ctx, "terminal-aviso-bloqueado");
  gtk_style_context_remove_class(ctx, "terminal-aviso-neutro");
  Terminal& term = *v->term;
  const Capacidade cap = term.capacidade();
  std::string texto;
  bool comAcao = false;
  if (Permissoes::instance().de(cap) == Permissao::negar) {
    texto = std::string(t(nomeDe(cap))) + " " + t("está bloqueado. Libere em Ajustes → Permissões.");
    gtk_style_context_add_class(ctx, "terminal-aviso-bloqueado");
    gtk_widget_set_name(v->aviso, "terminal-aviso-bloqueado");
  } else if (!term.aberto) {
    texto = term.erro ? *term.erro : std::string(t("Sessão encerrada."));
    comAcao = true;
    gtk_style_context_add_class(ctx, "terminal-aviso-neutro");
    gtk_widget_set_name(v->aviso, "terminal-aviso-encerrada");
  }
  gtk_widget_set_visible(v->aviso, !texto.empty());
  if (texto.empty()) return;
  GtkWidget* rotulo = gtk_label_new(texto.c_str());
  gtk_widget_set_name(rotulo, "terminal-aviso-texto");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
  gtk_box_pack_start(GTK_BOX(v->aviso), rotulo, TRUE, TRUE, 0);
  if (comAcao) {
    GtkWidget* abrir = gtk_button_new_with_label(t("Abrir de novo"));
    gtk_widget_set_name(abrir, "terminal-abrir-de-novo");
    gtk::aoClicar(abrir, [v] {
      if (Terminal* alvo = terminalDaVista(v)) v->escopo.disparar(alvo->abrir(), "abrir o terminal de novo");
    });
    gtk_box_pack_end(GTK_BOX(v->aviso), abrir, FALSE, FALSE, 0);
  }
  mostrarConteudo(v->aviso);
}

void reconstruir(VistaDoTerminal* v) {
  if (!terminalDaVista(v)) return;
  montarBarra(v);
  montarSaida(v);
  montarAviso(v);
}

// After the current frame: a tap that changes the terminal is still running
// in one of the buttons being replaced.
void agendarReconstrucao(VistaDoTerminal* v) {
  if (v->reconstrucao) return;
  v->reconstrucao = g_idle_add(
      +[](gpointer d) -> gboolean {
        auto* v = static_cast<VistaDoTerminal*>(d);
        v->reconstrucao = 0;
        reconstruir(v);
        return G_SOURCE_REMOVE;
      },
      v);
}

// ---- rescanning the output ----

void relerSaida(VistaDoTerminal* v) {
  v->releitura = 0;
  if (!terminalDaVista(v)) return;
  const std::string texto = textoParaReler(v->term->emulador().ultimasLinhas(kLinhasRelidas));
  auto [problemas, resumo] = lerSaidaDoTerminal(texto);
  v->problemas = std::move(problemas);
  v->resumo = resumo;
  ++v->releituras;
  montarSaida(v);
}

// At most one rescan per 700 ms however often the output changes.
void mudou(VistaDoTerminal* v) {
  if (v->releitura) return;
  v->releitura = g_timeout_add(
      kReleituraDaSaidaMs,
      +[](gpointer d) -> gboolean {
        relerSaida(static_cast<VistaDoTerminal*>(d));
        return G_SOURCE_REMOVE;
      },
      v);
}

// ---- opening a reference ----

base::Tarefa<void> abrirNaLinha(VistaDoTerminal* v, std::string caminho, int linha) {
  auto viva = v->viva;
  const std::optional<Projeto> projeto = projetoDaConversa(*v);
  if (!projeto) co_return;
  std::optional<std::string> falha;
  area_trabalho::ArquivoVisualizavel arquivo;
  try {
    const std::string resolvido = Projetos::instance().resolver(caminho, projeto);
    arquivo.caminhoNoProjeto = resolvido;
    arquivo.linha = linha;
    const auto barra = resolvido.find_last_of('/');
    arquivo.nome = barra == std::string::npos ? resolvido : resolvido.substr(barra + 1);
    if (projeto->remoto() || projeto->naRede()) {
      if (projeto->remoto() && (!terminalDaVista(v) || !v->term->conectado()))
        throw std::runtime_error(t("Sem conexão com o servidor."));
      // The terminal's own SFTP channel, or the shared folder's client.
      auto ligar = ferramentas::_ligacoesDoProjeto(v->id.value_or(""), projeto);
      const Ligacoes ligacoes = co_await std::move(ligar);
      if (!*viva) co_return;
      auto leitura = Projetos::instance().ler(resolvido, projeto, OpcoesDeAcesso{.ligacoes = ligacoes});
      arquivo.texto = co_await std::move(leitura);
    } else {
      if (!g_file_test(resolvido.c_str(), G_FILE_TEST_IS_REGULAR)) throw std::runtime_error(t("Arquivo não encontrado"));
      arquivo.caminhoLocal = resolvido;
    }
  } catch (const std::exception& e) {
    falha = base::semPrefixoDeExcecao(e.what());
  }
  if (!*viva) co_return;
  if (falha) {
    avisarNoTopo(v->raiz, {.texto = *falha, .duracao = 3s});
    co_return;
  }
  VisualizadoresDeArquivo::instance().definir(std::move(arquivo), v->id);
  AreaTrabalho::instance().mostrarPainelEm(Painel::arquivo);
}

gboolean aoApertarNoTerminal(GtkWidget* w, GdkEventButton* e, gpointer d) {
  auto* v = static_cast<VistaDoTerminal*>(d);
  if (gtk_widget_get_parent(w) != v->lugar || e->button != GDK_BUTTON_PRIMARY) return FALSE;
  v->apertoX = e->x;
  v->apertoY = e->y;
  return FALSE;
}

// A release where the press was (no selection drag) is a tap.
gboolean aoSoltarNoTerminal(GtkWidget* w, GdkEventButton* e, gpointer d) {
  auto* v = static_cast<VistaDoTerminal*>(d);
  if (gtk_widget_get_parent(w) != v->lugar || e->button != GDK_BUTTON_PRIMARY) return FALSE;
  if (std::abs(e->x - v->apertoX) > 3 || std::abs(e->y - v->apertoY) > 3 || !terminalDaVista(v)) return FALSE;
  EmuladorNaTela* emulador = EmuladorNaTela::de(v->term->emulador());
  if (!emulador) return FALSE;
  const auto linha = emulador->linhaEm(e->x, e->y);
  if (!linha) return FALSE;
  if (auto ref = referenciaDeTerminal(linha->texto, linha->coluna))
    v->escopo.disparar(abrirNaLinha(v, ref->caminho, ref->linha), "abrir a referência do terminal");
  return FALSE;
}

// ---- borrowing the emulator's widget ----

void aplicarTema(VistaDoTerminal* v) {
  if (!terminalDaVista(v)) return;
  if (EmuladorNaTela* e = EmuladorNaTela::de(v->term->emulador()))
    e->aplicarTema(gtk::temaEscuro() ? Brilho::escuro : Brilho::claro);
}

void soltarEmulador(VistaDoTerminal* v) {
  if (!v->emulador) return;
  GtkWidget* w = v->emulador;
  g_object_remove_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(&v->emulador));
  v->emulador = nullptr;
  if (v->aoApertar) g_signal_handler_disconnect(w, v->aoApertar);
  if (v->aoSoltar) g_signal_handler_disconnect(w, v->aoSoltar);
  v->aoApertar = v->aoSoltar = 0;
  if (gtk_widget_get_parent(w) == v->lugar) {
    gtk_container_remove(GTK_CONTAINER(v->lugar), w);
    // Still in this view, so the terminal that owns it is still there.
    if (EmuladorNaTela* e = EmuladorNaTela::de(v->term->emulador())) e->aoMudarNaTela = nullptr;
  }
}

void tomarEmulador(VistaDoTerminal* v) {
  if (!terminalDaVista(v)) return;
  EmuladorNaTela* e = EmuladorNaTela::de(v->term->emulador());
  GtkWidget* w = e ? e->widget() : nullptr;
  if (!w || gtk_widget_get_parent(w) == v->lugar) return;
  soltarEmulador(v);
  // Shown in another view until now: that one shows nothing until it is shown again.
  gtk::mudarDeLugar(w, v->lugar);
  v->emulador = w;
  // The terminal may go first (its conversation deleted): the pointer clears itself.
  g_object_add_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(&v->emulador));
  v->aoApertar = g_signal_connect(w, "button-press-event", G_CALLBACK(aoApertarNoTerminal), v);
  v->aoSoltar = g_signal_connect(w, "button-release-event", G_CALLBACK(aoSoltarNoTerminal), v);
  e->aoMudarNaTela = [v] { mudou(v); };
  aplicarTema(v);
  gtk_widget_show(w);
}

void aoMostrar(GtkWidget*, gpointer d) {
  auto* v = static_cast<VistaDoTerminal*>(d);
  tomarEmulador(v);
  if (v->mostrada) return;
  v->mostrada = true;
  if (v->emulador) gtk_widget_grab_focus(v->emulador);
  // The shell opens after the first frame, so the view shows at once.
  gtk_widget_add_tick_callback(
      v->raiz,
      +[](GtkWidget*, GdkFrameClock*, gpointer d) -> gboolean {
        auto* v = static_cast<VistaDoTerminal*>(d);
        Terminal* alvo = *v->viva ? terminalDaVista(v) : nullptr;
        if (alvo && !alvo->aberto) v->escopo.disparar(alvo->abrir(), "abrir o terminal da vista");
        return G_SOURCE_REMOVE;
      },
      v, nullptr);
}

void aoDestruir(GtkWidget*, gpointer d) {
  auto* v = static_cast<VistaDoTerminal*>(d);
  *v->viva = false;
  // Out before the box destroys its children: the terminal keeps its widget.
  soltarEmulador(v);
  if (v->releitura) g_source_remove(v->releitura);
  if (v->reconstrucao) g_source_remove(v->reconstrucao);
  v->releitura = v->reconstrucao = 0;
  if (v->ouvinteDoTerminal && terminalDaVista(v)) v->term->removerOuvinte(v->ouvinteDoTerminal);
  if (v->ouvinteDasPermissoes) Permissoes::instance().removerOuvinte(v->ouvinteDasPermissoes);
  if (v->ouvinteDaArea) AreaTrabalho::instance().removerOuvinte(v->ouvinteDaArea);
  if (v->ouvinteDosProjetos) Projetos::instance().removerOuvinte(v->ouvinteDosProjetos);
  if (v->aoMudarTema) g_signal_handler_disconnect(gtk_settings_get_default(), v->aoMudarTema);
  v->ouvinteDoTerminal = v->ouvinteDasPermissoes = v->ouvinteDaArea = v->ouvinteDosProjetos = 0;
}

void instalarCssDaVistaDoTerminal() {
  static bool instalado = false;
  if (!instalado) instalado = gtk::instalarCss(kCssDaVistaDoTerminal);
}

} // namespace

GtkWidget* TerminalView(std::optional<std::string> conversaId) {
  instalarCssDaVistaDoTerminal();
  auto* v = new VistaDoTerminal();
  v->id = std::move(conversaId);
  v->term = v->id ? &Terminais::instance().de(*v->id) : &Terminal::instance();
  v->chaveDoTerminal = Terminais::instance().idDe(*v->term).value_or("");

  v->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(v->raiz, "terminal-view");
  g_object_set_data_full(G_OBJECT(v->raiz), kChaveDaVistaDoTerminal, v,
                         [](gpointer p) { delete static_cast<VistaDoTerminal*>(p); });

  v->barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(v->barra, "terminal-barra");
  adicionarClasse(v->barra, "terminal-barra");
  gtk_box_pack_start(GTK_BOX(v->raiz), v->barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(v->raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  v->saida = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(v->saida, "terminal-saida");
  adicionarClasse(v->saida, "terminal-saida");
  gtk_widget_set_no_show_all(v->saida, TRUE);
  gtk_box_pack_start(GTK_BOX(v->raiz), v->saida, FALSE, FALSE, 0);
  v->aviso = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  adicionarClasse(v->aviso, "terminal-aviso");
  gtk_widget_set_no_show_all(v->aviso, TRUE);
  gtk_box_pack_start(GTK_BOX(v->raiz), v->aviso, FALSE, FALSE, 0);
  v->lugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(v->lugar, "terminal-emulador");
  gtk_widget_set_vexpand(v->lugar, TRUE);
  GtkWidget* estavel = TamanhoEstavel(v->lugar);
  gtk_widget_set_vexpand(estavel, TRUE);
  gtk_box_pack_start(GTK_BOX(v->raiz), estavel, TRUE, TRUE, 0);

  v->ouvinteDoTerminal = v->term->adicionarOuvinte([v] {
    agendarReconstrucao(v);
    mudou(v);
  });
  v->ouvinteDasPermissoes = Permissoes::instance().adicionarOuvinte([v] { agendarReconstrucao(v); });
  v->ouvinteDosProjetos = Projetos::instance().adicionarOuvinte([v] { agendarReconstrucao(v); });
  if (!v->id) v->ouvinteDaArea = AreaTrabalho::instance().adicionarOuvinte([v] { agendarReconstrucao(v); });
  v->aoMudarTema = g_signal_connect_swapped(gtk_settings_get_default(), "notify::gtk-application-prefer-dark-theme",
                                            G_CALLBACK(+[](gpointer d) { aplicarTema(static_cast<VistaDoTerminal*>(d)); }),
                                            v);
  g_signal_connect(v->raiz, "map", G_CALLBACK(aoMostrar), v);
  g_signal_connect(v->raiz, "destroy", G_CALLBACK(aoDestruir), v);
  reconstruir(v);
  return v->raiz;
}

namespace terminal_view {
Terminal* terminalDe(GtkWidget* view) {
  auto* v = vistaDe(view);
  return v ? v->term : nullptr;
}
int releiturasDe(GtkWidget* view) {
  auto* v = vistaDe(view);
  return v ? v->releituras : 0;
}
} // namespace terminal_view

} // namespace zerezi
