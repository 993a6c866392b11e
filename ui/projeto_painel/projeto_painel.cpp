#include "ui/projeto_painel/projeto_painel.hpp"

#include <gtk/gtk.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "app/biblioteca/lista_de_conversas.hpp"
#include "app/chat/cartoes/entrega_da_tarefa.hpp"
#include "app/estado/nucleo_do_estado.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "app/projetos/projetos_das_conversas.hpp"
#include "base/texto.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/area_trabalho/arvore_do_explorador.hpp"
#include "core/area_trabalho/cobertura_lcov.hpp"
#include "core/area_trabalho/copias_temporarias.hpp"
#include "core/area_trabalho/editor_do_projeto.hpp"
#include "core/area_trabalho/problemas_do_editor.hpp"
#include "core/area_trabalho/visualizadores_de_arquivo.hpp"
#include "core/diferencas/diff_de_linhas.hpp"
#include "core/documentos/documentos.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "core/governanca/conclusao/leitor_resultado_testes.hpp"
#include "core/ide_externa/ide_externa.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/inteligencia/lsp.hpp"
#include "core/inteligencia/lsp_diagnosticos.hpp"
#include "core/inteligencia/lsp_sessao.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"
#include "core/inteligencia/observacao_ide.hpp"
#include "core/previa/previa.hpp"
#include "core/previa/previa.hpp"
#include "core/previa/servidor_previa.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"
#include "ui/entrada_desktop/soltar_arquivos_desktop.hpp"
#include "ui/mensagem/midias/arquivos_da_midia_ui.hpp"
#include "ui/moldura/acoes_da_lateral/dialogos_das_acoes.hpp"
#include "ui/moldura/avisos/aviso_no_topo.hpp"
#include "ui/moldura/avisos/esconder_avisos.hpp"
#include "ui/moldura/menus/largura.hpp"
#include "ui/previa/barra_editor_previa.hpp"
#include "ui/previa/previa_page.hpp"
#include "ui/projeto_painel/acoes_do_projeto.hpp"
#include "ui/projeto_painel/area_de_codigo.hpp"
#include "ui/projeto_painel/escolher_projeto.hpp"
#include "ui/projeto_painel/modelo_do_explorador.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

std::string nomeProjetoDaConversa(const std::vector<Conversation>& lista, const Conversation* aberta,
                                  const std::string& id) {
  const std::string alvo = base::aparar(id);
  if (alvo.empty()) return {};
  if (aberta && aberta->id() == alvo) return base::aparar(aberta->projeto);
  for (const auto& c : lista)
    if (c.id() == alvo) return base::aparar(c.projeto);
  return {};
}

namespace {

constexpr int kLarguraParaExploradorAoLado = 720;

// A dropped file is held whole in memory before it is written.
constexpr std::int64_t kMaiorArquivoSolto = 20 * 1024 * 1024;
constexpr const char* kAlvoDaLinhaDoProjeto = "application/x-zerezi-item-do-projeto";


std::string semPrefixoDeErro(std::string s) {
  for (const char* p : {"Exception: ", "Bad state: "})
    if (s.starts_with(p)) s = s.substr(std::strlen(p));
  return s;
}

std::string identidadeDoPainel(const std::optional<Projeto>& p) {
  if (!p) return {};
  const char* onde = p->onde == OndeMora::ssh ? "ssh" : p->onde == OndeMora::rede ? "rede" : "local";
  return std::string(onde) + "|" + p->host + "|" + std::to_string(p->porta) + "|" + p->caminho + "|" + p->dono;
}

char separadorDoPainel(const Projeto& p) {
  return p.onde == OndeMora::local || !caminhoPareceWindows(p.caminho) ? '/' : '\\';
}

void instalarEstiloDoProjetoPainel() {
  static bool instalado = false;
  if (instalado) return;
  instalado = gtk::instalarCss(".projeto-barra { min-height: 36px; padding: 0 6px 0 10px; "
                               "border-bottom: 1px solid alpha(@theme_fg_color, 0.12); }\n"
                               ".projeto-faixa-erro { background-color: alpha(@error_color, 0.14); color: @error_color; "
                               "padding: 6px 10px; }\n"
                               ".editor-barra { min-height: 34px; padding: 0 6px 0 10px; "
                               "border-bottom: 1px solid alpha(@theme_fg_color, 0.12); }\n"
                               ".editor-breadcrumb button { padding: 0 4px; min-height: 24px; font-size: 11.5px; }\n"
                               ".editor-ligado { color: @theme_selected_bg_color; }\n"
                               ".editor-status { padding: 0 10px; font-size: 11.5px; "
                               "border-top: 1px solid alpha(@theme_fg_color, 0.12); }\n"
                               ".editor-status button { padding: 0 6px; min-height: 22px; }\n"
                               ".editor-sem-problemas { color: #1F9D55; }\n"
                               ".editor-com-problemas { color: @error_color; }\n"
                               ".cartao-do-arrasto { background-color: @theme_base_color; border-radius: 8px; "
                               "padding: 4px 10px; border: 1px solid alpha(@theme_fg_color, 0.15); }\n"
                               ".mudanca-emblema { border-radius: 4px; padding: 0 4px; font-size: 10px; font-weight: bold; }\n"
                               ".mudanca-a { color: #1F9D55; background-color: alpha(#1F9D55, 0.11); }\n"
                               ".mudanca-m { color: #D97706; background-color: alpha(#D97706, 0.11); }\n"
                               ".mudanca-d { color: @error_color; background-color: alpha(@error_color, 0.11); }\n");
}

// Checked just before a dropped file is written: it never replaces one.
base::Tarefa<void> antesDeGravarSolto(bool valido, bool existia, std::string nome) {
  if (!valido) throw std::runtime_error(t("Operação cancelada"));
  if (existia) throw std::runtime_error(nome + ": " + t("O arquivo já existe."));
  co_return;
}

// Another side panel takes this one's place, and this panel's running tasks
// go with it: the switch waits until the task that asks for it is done.
void mostrarPainelDepois(Painel painel) {
  g_idle_add(
      +[](gpointer d) -> gboolean {
        AreaTrabalho::instance().mostrarPainelEm(static_cast<Painel>(GPOINTER_TO_INT(d)));
        return G_SOURCE_REMOVE;
      },
      GINT_TO_POINTER(static_cast<int>(painel)));
}

// A press on the tree, in its toplevel window's coordinates, where menus open.
largura::Ponto pontoDaLinhaNoTopo(GtkWidget* arvore, const GdkEventButton* e) {
  int x = 0;
  int y = 0;
  gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(arvore), int(e->x), int(e->y), &x, &y);
  int tx = x;
  int ty = y;
  gtk_widget_translate_coordinates(arvore, gtk_widget_get_toplevel(arvore), x, y, &tx, &ty);
  return {double(tx), double(ty)};
}

struct PainelDoProjeto;
// The panel's tasks die with it (its scope), so after a wait it is enough
// to know it was not taken off the screen meanwhile.
struct VivoDoPainel {
  PainelDoProjeto* p;
  bool naTela() const;
};

struct PainelDoProjeto {
  AppState& estado;
  CamposDoProjetoPainel campos;
  base::EscopoDeTarefas escopo;

  // The tree.
  explorador::Listagens filhos;
  std::set<std::string> pastasAbertas, pastasCarregando, pastasAdiantadas;
  std::unique_ptr<ClienteSftp> sftp;
  ClienteDePasta* rede = nullptr;
  std::string identidadeAtual;
  std::optional<std::string> erroArvore;
  bool carregando = false;
  bool ocupado = false;
  std::optional<std::string> selecionado;
  std::optional<ItemArquivo> arrastado; // the row being dragged
  std::string pastaSobOArrasto;          // the folder that would take it, tinted
  bool arrastoLigado = false;
  bool renomeando = false; // a row's name field is open
  Terminal* terminal = nullptr;
  bool terminalConectado = false;

  // The editor.
  std::optional<ItemArquivo> arquivoAberto;
  AreaDeCodigo area;
  EstadoVisto visto;     // the file's bytes as last read or written
  std::string textoSalvo; // the text those bytes hold
  // The buffer's text, taken once per change: the unsaved mark, the status
  // bar, find and the minimap all read it instead of copying the buffer.
  std::string textoAtual;
  std::uint64_t versaoDoTexto = 0; // counts the changes of textoAtual
  // The caret's place last counted, by text version and offset: a keystroke
  // moves the caret and changes the text, and the count is one pass.
  std::optional<std::tuple<std::uint64_t, int, area_trabalho::PosicaoNoEditor>> posicaoContada;
  bool salvando = false;
  bool somenteLeitura = false;
  std::optional<std::string> erroEditor;
  std::size_t geracaoDoEditor = 0;
  std::vector<ProblemaCodigo> problemas;
  bool analisando = false;

  // Widgets.
  GtkWidget* raiz = nullptr;
  GtkWidget* pilha = nullptr;
  GtkWidget* rotulo = nullptr;
  GtkWidget* iconeDoProjeto = nullptr;
  GtkWidget* criar = nullptr;
  GtkWidget* testes = nullptr;
  GtkWidget* buscaRapida = nullptr;
  GtkWidget* execucoes = nullptr;
  GtkWidget* abrirEmIdeBotao = nullptr;
  GtkWidget* giro = nullptr;
  GtkWidget* faixaNegada = nullptr;
  GtkWidget* progresso = nullptr;
  GtkWidget* corpo = nullptr;
  GtkWidget* exploradorCaixa = nullptr;
  GtkWidget* filtro = nullptr;
  GtkWidget* linhaDoProjeto = nullptr;
  GtkWidget* mudancasSecao = nullptr;
  GtkWidget* mudancasLista = nullptr;
  GtkWidget* mudancasContagem = nullptr;
  std::optional<std::vector<MudancaObservada>> mudancasMostradas;
  guint atualizarAposMudancas = 0;
  GtkWidget* arvorePilha = nullptr;
  GtkWidget* arvore = nullptr;
  GtkTreeModel* modelo = nullptr; // the tree view holds its reference
  GtkCellRenderer* rendererDoNome = nullptr;
  GtkTreeViewColumn* colunaDaArvore = nullptr;
  GtkWidget* vazioDaArvore = nullptr;
  GtkWidget* erroTitulo = nullptr;
  GtkWidget* erroTexto = nullptr;
  GtkWidget* erroIcone = nullptr;
  GtkWidget* editorCaixa = nullptr;
  GtkWidget* editorLugar = nullptr;
  GtkWidget* breadcrumb = nullptr;
  GtkWidget* editorNome = nullptr;
  GtkWidget* editorMarca = nullptr;
  GtkWidget* salvar = nullptr;
  GtkWidget* botaoProblemas = nullptr;
  GtkWidget* statusModoIcone = nullptr;
  GtkWidget* statusModo = nullptr;
  GtkWidget* statusPosicao = nullptr;
  GtkWidget* testarPagina = nullptr;
  GtkWidget* editorErro = nullptr;
  GtkWidget* editorRolagem = nullptr;
  GtkWidget* comparar = nullptr;
  GtkWidget* botaoMinimapa = nullptr;
  GtkWidget* minimapa = nullptr;
  GtkWidget* lugarDaBarraPrevia = nullptr;
  GtkWidget* barraPrevia = nullptr;
  bool minimapaLigado = false;
  guint restaurandoPosicao = 0;
  GtkWidget* buscaBarra = nullptr;
  GtkWidget* buscaCampo = nullptr;
  GtkWidget* buscaContador = nullptr;
  GtkWidget* buscaAnterior = nullptr;
  GtkWidget* buscaProxima = nullptr;
  GtkWidget* buscaAlternar = nullptr;
  bool buscaAberta = false;
  int ocorrenciaAtual = 0;
  int larguraDoCorpo = 0;
  bool arvoreMudando = false;
  base::Ouvivel::Id ouvinteEstado = 0, ouvinteProjetos = 0, ouvinteTerminal = 0, ouvinteArea = 0;
  int assinaturaDiagnosticos = 0;

  bool naTela() const { return raiz != nullptr; }

  // ---- which project ----
  std::optional<Projeto> projeto() const {
    if (campos.projeto) return campos.projeto;
    Projetos& ps = Projetos::instance();
    if (campos.conversaId.empty()) {
      if (ps.portao.naCercaDaDazudir && ps.portao.naCercaDaDazudir()) return std::nullopt;
      return ps.atual;
    }
    const auto& n = nucleo(estado);
    const std::string nome = nomeProjetoDaConversa(listaDeConversas(estado).conversations,
                                                   n.current ? &*n.current : nullptr, campos.conversaId);
    if (nome.empty()) return std::nullopt;
    return ps.porNome(nome);
  }
  bool isolado() const { return campos.projeto.has_value() || !campos.conversaId.empty(); }
  bool podeEditar() const {
    const auto& a = Projetos::instance().portao.ajuste;
    return a && a() == PortaoDeArquivos::Ajuste::permitir && !ocupado;
  }
  bool negado() const {
    const auto& a = Projetos::instance().portao.ajuste;
    return a && a() == PortaoDeArquivos::Ajuste::negar;
  }

  // ---- connections ----
  Terminal* terminalDoServidor(const Projeto& p) const {
    auto serve = [&](Terminal* t) {
      return t && t->conectado() && t->clienteSsh() && t->servidor && t->servidor->host == p.host &&
             t->servidor->usuario == p.usuario && t->servidor->porta == p.porta;
    };
    Terminal* t = campos.conversaId.empty() ? nullptr : Terminais::instance().existente(campos.conversaId);
    if (serve(t)) return t;
    t = Terminais::instance().conectadoEm(p.host, p.usuario, p.porta);
    return serve(t) ? t : nullptr;
  }

  base::Tarefa<Ligacoes> ligacoes(Projeto p) {
    Ligacoes l;
    if (p.onde == OndeMora::ssh) {
      if (!sftp) {
        Terminal* term = terminalDoServidor(p);
        const auto& abrir = CacheSftpDaConversa::instance().abrirCanal;
        if (!term || !abrir) throw std::runtime_error(t("Conecte o terminal no servidor para ver os arquivos."));
        auto abrindo = abrir(*term->clienteSsh());
        auto canal = co_await std::move(abrindo);
        if (!canal) throw std::runtime_error(t("Conecte o terminal no servidor para ver os arquivos."));
        if (!sftp) sftp = std::move(canal);
      }
      l.sftp = sftp.get();
    } else if (p.onde == OndeMora::rede) {
      if (!rede) rede = PastasEmRede::instance().de(&p);
      if (!rede) throw std::runtime_error(t("Reconecte a pasta do outro aparelho para ver os arquivos."));
      l.rede = rede;
    }
    co_return l;
  }

  // `conexaoViva` false: the terminal's connection is already gone, and the
  // SSH plug-in crashes freeing a channel of a closed session, so the
  // channel object is let go without closing it.
  void soltarLigacoes(bool conexaoViva = true) {
    if (sftp && !conexaoViva) {
      (void)sftp.release();
      rede = nullptr;
      return;
    }
    if (sftp) {
      try {
        sftp->fechar();
      } catch (...) {
      }
    }
    sftp.reset();
    rede = nullptr;
  }

  // ---- listings ----
  base::Tarefa<std::vector<ItemArquivo>> listar(std::string pasta, Projeto p) {
    auto l = ligacoes(p);
    Ligacoes lig = co_await std::move(l);
    auto lista = Projetos::instance().listar(pasta, p, {.ligacoes = lig});
    co_return co_await std::move(lista);
  }

  base::Tarefa<void> recarregarRaiz() {
    auto p = projeto();
    if (!p) co_return;
    carregando = true;
    erroArvore.reset();
    filhos.clear();
    pastasAbertas.clear();
    reconstruir();
    const std::string identidade = identidadeDoPainel(p);
    VivoDoPainel vivo{this};
    try {
      auto l = listar(p->caminho, *p);
      auto itens = co_await std::move(l);
      if (!vivo.naTela() || identidadeDoPainel(projeto()) != identidade) co_return;
      filhos[p->caminho] = itens;
      escopo.disparar(adiantarFilhos(itens), "listar pastas do projeto adiante");
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      if (!vivo.naTela()) co_return;
      erroArvore = semPrefixoDeErro(e.what());
    }
    if (!vivo.naTela()) co_return;
    carregando = false;
    reconstruir();
  }

  base::Tarefa<void> alternarPasta(ItemArquivo item) {
    if (pastasAbertas.count(item.caminho)) {
      pastasAbertas.erase(item.caminho);
      reconstruir();
      co_return;
    }
    pastasAbertas.insert(item.caminho);
    if (filhos.count(item.caminho)) {
      reconstruir();
      co_return;
    }
    auto p = projeto();
    if (!p) co_return;
    pastasCarregando.insert(item.caminho);
    reconstruir();
    VivoDoPainel vivo{this};
    try {
      auto l = listar(item.caminho, *p);
      auto itens = co_await std::move(l);
      if (!vivo.naTela()) co_return;
      filhos[item.caminho] = itens;
      pastasCarregando.erase(item.caminho);
      reconstruir();
      escopo.disparar(adiantarFilhos(itens), "listar pastas do projeto adiante");
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      if (!vivo.naTela()) co_return;
      pastasCarregando.erase(item.caminho);
      pastasAbertas.erase(item.caminho);
      avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
      reconstruir();
    }
  }

  base::Tarefa<void> recarregarPasta(std::string pasta) {
    auto p = projeto();
    if (!p) co_return;
    VivoDoPainel vivo{this};
    try {
      auto l = listar(pasta, *p);
      auto itens = co_await std::move(l);
      if (!vivo.naTela()) co_return;
      filhos[pasta] = std::move(itens);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      if (!vivo.naTela()) co_return;
      erroArvore = semPrefixoDeErro(e.what());
    }
    reconstruir();
  }

  // Remote folders are slow to open: their first subfolders are listed
  // ahead, three at a time, so an expansion is immediate.
  base::Tarefa<void> adiantarFilhos(std::vector<ItemArquivo> lista) {
    auto p = projeto();
    if (!p || p->onde == OndeMora::local) co_return;
    std::vector<std::string> tomadas;
    for (const auto& i : lista) {
      if (tomadas.size() >= 12) break;
      if (!i.pasta || filhos.count(i.caminho) || !pastasAdiantadas.insert(i.caminho).second) continue;
      tomadas.push_back(i.caminho);
    }
    VivoDoPainel vivo{this};
    for (const auto& pasta : tomadas) {
      if (!vivo.naTela()) co_return;
      try {
        auto l = listar(pasta, *p);
        auto itens = co_await std::move(l);
        if (vivo.naTela() && !filhos.count(pasta)) filhos[pasta] = std::move(itens);
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception&) {
      }
    }
  }

  // ---- following the state ----
  void mudou() {
    if (!raiz) return;
    const auto p = projeto();
    const std::string identidade = identidadeDoPainel(p);
    if (identidade != identidadeAtual) {
      identidadeAtual = identidade;
      soltarLigacoes();
      filhos.clear();
      pastasAbertas.clear();
      if (p) escopo.disparar(recarregarRaiz(), "listar o projeto");
    }
    reconstruir();
  }

  void ouvirTerminal() {
    if (campos.conversaId.empty()) return;
    Terminal* t = &Terminais::instance().de(campos.conversaId);
    if (t == terminal) return;
    pararTerminal();
    terminal = t;
    terminalConectado = t->conectado();
    ouvinteTerminal = t->adicionarOuvinte([this] { terminalMudou(); });
  }

  void pararTerminal() {
    if (terminal && ouvinteTerminal && Terminais::instance().existente(campos.conversaId) == terminal)
      terminal->removerOuvinte(ouvinteTerminal);
    terminal = nullptr;
    ouvinteTerminal = 0;
  }

  void terminalMudou() {
    if (!raiz) return;
    const bool agora = terminal && Terminais::instance().existente(campos.conversaId) == terminal && terminal->conectado();
    if (agora == terminalConectado) return;
    terminalConectado = agora;
    soltarLigacoes(agora);
    const auto p = projeto();
    if (!p || p->onde != OndeMora::ssh) return;
    if (agora) {
      escopo.disparar(recarregarRaiz(), "listar o projeto");
    } else {
      erroArvore = t("Conecte o terminal no servidor para ver os arquivos.");
      reconstruir();
    }
  }

  // ---- the editor ----
  bool alterado() const { return arquivoAberto && area.buffer && textoAtual != textoSalvo; }

  base::Tarefa<bool> podeFecharEditor() {
    if (!alterado() || !raiz) co_return true;
    std::vector<acoes::BotaoDoDialogo> botoes{{.rotulo = t("Descartar"), .resposta = "descartar", .perigo = true}};
    auto r = co_await acoes::perguntar(raiz, "dialogo-alteracoes-nao-salvas", t("Alterações não salvas"),
                                       t("Salvar ou descartar antes de fechar o arquivo."), std::move(botoes));
    co_return r && *r == "descartar";
  }

  void fecharBusca() {
    buscaAberta = false;
    ocorrenciaAtual = 0;
    if (buscaCampo) gtk_entry_set_text(GTK_ENTRY(buscaCampo), "");
  }

  void alternarBusca() {
    if (!arquivoAberto) return;
    if (buscaAberta) fecharBusca();
    else buscaAberta = true;
    reconstruir();
    if (buscaAberta) gtk_widget_grab_focus(buscaCampo);
    else if (area.vista) gtk_widget_grab_focus(area.vista);
  }

  std::vector<std::size_t> ocorrenciasDaBusca() const {
    if (!area.buffer || !buscaCampo) return {};
    return ocorrenciasNoTexto(textoAtual, gtk_entry_get_text(GTK_ENTRY(buscaCampo)));
  }

  // The next (or previous) match selected and scrolled to, wrapping at both ends.
  void buscarNoEditor(int direcao) {
    if (!area.buffer) return;
    const std::string& texto = textoAtual;
    const auto achados = ocorrenciasDaBusca();
    if (achados.empty()) {
      ocorrenciaAtual = 0;
      reconstruir();
      return;
    }
    const int n = static_cast<int>(achados.size());
    ocorrenciaAtual = ((ocorrenciaAtual + direcao) % n + n) % n;
    // Offsets are bytes; the buffer counts characters.
    const std::size_t byte = achados[static_cast<std::size_t>(ocorrenciaAtual)];
    const std::string termo = base::aparar(gtk_entry_get_text(GTK_ENTRY(buscaCampo)));
    const auto inicio = g_utf8_pointer_to_offset(texto.c_str(), texto.c_str() + byte);
    const auto tamanho = g_utf8_strlen(termo.c_str(), static_cast<gssize>(termo.size()));
    GtkTextIter a, b;
    gtk_text_buffer_get_iter_at_offset(area.buffer, &a, static_cast<int>(inicio));
    gtk_text_buffer_get_iter_at_offset(area.buffer, &b, static_cast<int>(inicio + tamanho));
    gtk_text_buffer_select_range(area.buffer, &a, &b);
    gtk_text_view_scroll_to_iter(GTK_TEXT_VIEW(area.vista), &a, 0.1, FALSE, 0, 0);
    reconstruir();
  }

  void preencherBusca() {
    gtk_widget_set_visible(buscaBarra, buscaAberta);
    gtk_button_set_image(GTK_BUTTON(buscaAlternar),
                         gtk_image_new_from_icon_name(buscaAberta ? "window-close-symbolic" : "edit-find-symbolic",
                                                      GTK_ICON_SIZE_MENU));
    gtk_widget_set_tooltip_text(buscaAlternar, buscaAberta ? t("Fechar busca") : t("Buscar no arquivo"));
    if (!buscaAberta) return;
    const auto n = static_cast<int>(ocorrenciasDaBusca().size());
    const std::string contador =
        n == 0 ? "0/0" : std::to_string(std::clamp(ocorrenciaAtual, 0, n - 1) + 1) + "/" + std::to_string(n);
    gtk_label_set_text(GTK_LABEL(buscaContador), contador.c_str());
    gtk_widget_set_sensitive(buscaAnterior, n > 0);
    gtk_widget_set_sensitive(buscaProxima, n > 0);
  }

  // ---- remembered scroll offsets ----
  std::string chaveDaPosicao(const std::string& caminho) const {
    return area_trabalho::chavePosicao(campos.conversaId, identidadeDoPainel(projeto()), caminho);
  }

  void guardarPosicaoDoEditor() {
    if (!arquivoAberto || !editorRolagem) return;
    GtkScrolledWindow* r = GTK_SCROLLED_WINDOW(editorRolagem);
    area_trabalho::PosicoesDoEditor::guardar(
        chaveDaPosicao(arquivoAberto->caminho),
        {.vertical = gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(r)),
         .horizontal = gtk_adjustment_get_value(gtk_scrolled_window_get_hadjustment(r))});
  }

  // The text view measures its lines in the background, so the offset is set
  // on each frame until it fits (or the measuring is done).
  void restaurarPosicaoDoEditor(const std::string& caminho) {
    if (restaurandoPosicao && editorRolagem) gtk_widget_remove_tick_callback(editorRolagem, restaurandoPosicao);
    restaurandoPosicao = 0;
    const auto guardada = area_trabalho::PosicoesDoEditor::ler(chaveDaPosicao(caminho));
    if (!guardada || !editorRolagem || (guardada->vertical <= 0 && guardada->horizontal <= 0)) return;
    struct Restaurar {
      PainelDoProjeto* p;
      std::string caminho;
      area_trabalho::PosicaoDoEditor alvo;
      int quadros = 0;
    };
    restaurandoPosicao = gtk_widget_add_tick_callback(
        editorRolagem,
        +[](GtkWidget* w, GdkFrameClock*, gpointer d) -> gboolean {
          auto* r = static_cast<Restaurar*>(d);
          PainelDoProjeto* p = r->p;
          if (!p->naTela() || !p->arquivoAberto || p->arquivoAberto->caminho != r->caminho) {
            p->restaurandoPosicao = 0;
            return G_SOURCE_REMOVE;
          }
          auto pular = [](GtkAdjustment* a, double alvo) {
            const double max = std::max(0.0, gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a));
            gtk_adjustment_set_value(a, std::clamp(alvo, 0.0, max));
            return alvo <= max;
          };
          const bool v = pular(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w)), r->alvo.vertical);
          const bool h = pular(gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(w)), r->alvo.horizontal);
          if ((v && h) || ++r->quadros > 120) {
            p->restaurandoPosicao = 0;
            return G_SOURCE_REMOVE;
          }
          return G_SOURCE_CONTINUE;
        },
        new Restaurar{this, caminho, *guardada}, [](gpointer d) { delete static_cast<Restaurar*>(d); });
  }

  // ---- diff and minimap ----
  void mostrarDiffDoEditor() {
    if (!area.buffer || !naTela()) return;
    const auto diff = DiffProfissional::criar(textoSalvo, textoAtual);
    largura::Construtor construtor = [diff](std::function<void()> fechar) { return painelDoDiff(diff, fechar); };
    int altura = 640;
    if (GtkWidget* topo = gtk_widget_get_toplevel(raiz); GTK_IS_WINDOW(topo))
      altura = std::min(640, int(gtk_widget_get_allocated_height(topo) * 0.78));
    largura::abrirPainel(construtor, {.largura = 760, .altura = std::max(altura, 200), .nome = "painel-diff-arquivo"});
  }

  static GtkWidget* painelDoDiff(const DiffProfissional& diff, std::function<void()> fechar);

  // Bars spread evenly over the height, in the text colour at low strength.
  static gboolean desenharMinimapa(GtkWidget* w, cairo_t* cr, gpointer d) {
    auto* p = static_cast<PainelDoProjeto*>(d);
    if (!p->area.buffer) return FALSE;
    const auto barras = area_trabalho::barrasDoMinimapa(p->textoAtual);
    const int altura = gtk_widget_get_allocated_height(w);
    GdkRGBA cor;
    gtk_style_context_get_color(gtk_widget_get_style_context(w), GTK_STATE_FLAG_NORMAL, &cor);
    cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, 0.35);
    const double passo = barras.empty() ? 0 : double(altura) / double(barras.size());
    for (std::size_t i = 0; i < barras.size(); ++i) cairo_rectangle(cr, 6, i * passo + (passo - 1.2) / 2, barras[i], 1.2);
    cairo_fill(cr);
    return FALSE;
  }

  void alternarMinimapa() {
    minimapaLigado = !minimapaLigado;
    preencherMinimapa();
  }

  void preencherMinimapa() {
    if (botaoMinimapa) {
      GtkStyleContext* c = gtk_widget_get_style_context(botaoMinimapa);
      if (minimapaLigado) gtk_style_context_add_class(c, "editor-ligado");
      else gtk_style_context_remove_class(c, "editor-ligado");
    }
    if (!minimapa) return;
    gtk_widget_set_visible(minimapa, minimapaLigado);
    if (minimapaLigado) gtk_widget_queue_draw(minimapa);
  }

  void limparEditor() {
    guardarPosicaoDoEditor();
    fecharBusca();
    if (restaurandoPosicao && editorRolagem) gtk_widget_remove_tick_callback(editorRolagem, restaurandoPosicao);
    restaurandoPosicao = 0;
    if (editorLugar) gtk::esvaziar(editorLugar);
    editorRolagem = minimapa = nullptr;
    area = {};
    arquivoAberto.reset();
    textoSalvo.clear();
    textoAtual.clear();
    ++versaoDoTexto;
    visto = {};
    erroEditor.reset();
    somenteLeitura = false;
    ++geracaoDoEditor;
    reconstruir();
  }

  base::Tarefa<void> abrirArquivo(ItemArquivo item) {
    VivoDoPainel vivo{this};
    auto pode = podeFecharEditor();
    if (!co_await std::move(pode) || !vivo.naTela()) co_return;
    auto p = projeto();
    if (!p) co_return;
    try {
      auto l = ligacoes(*p);
      Ligacoes lig = co_await std::move(l);
      // The whole file, not a cut: a save writes back what the editor holds.
      auto ler = Projetos::instance().lerBytes(item.caminho, *p, {.ligacoes = lig});
      auto bytes = co_await std::move(ler);
      if (!vivo.naTela()) co_return;
      std::string texto(bytes.begin(), bytes.end());
      const bool utf8 = g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr);
      if (!utf8) {
        gchar* valido = g_utf8_make_valid(texto.data(), static_cast<gssize>(texto.size()));
        texto = valido;
        g_free(valido);
      }
      guardarPosicaoDoEditor();
      if (restaurandoPosicao && editorRolagem) gtk_widget_remove_tick_callback(editorRolagem, restaurandoPosicao);
      restaurandoPosicao = 0;
      gtk::esvaziar(editorLugar);
      editorRolagem = minimapa = nullptr;
      visto = EstadoVisto{.bytes = std::move(bytes), .existia = true};
      somenteLeitura = !utf8;
      area = criarAreaDeCodigo(item.nome, texto, !somenteLeitura && podeEditar());
      textoSalvo = textoDaArea(area.buffer);
      textoAtual = textoSalvo;
      ++versaoDoTexto;
      arquivoAberto = item;
      selecionado = item.caminho;
      erroEditor.reset();
      problemas.clear();
      fecharBusca();
      ++geracaoDoEditor;
      GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
      editorRolagem = rolagem;
      gtk_container_add(GTK_CONTAINER(rolagem), area.vista);
      // The minimap floats over the code's right edge and lets the pointer through.
      GtkWidget* sobre = gtk_overlay_new();
      gtk_container_add(GTK_CONTAINER(sobre), rolagem);
      minimapa = gtk_drawing_area_new();
      gtk_widget_set_name(minimapa, "minimapa-editor");
      gtk_widget_set_size_request(minimapa, 66, -1);
      gtk_widget_set_halign(minimapa, GTK_ALIGN_END);
      gtk_widget_set_margin_top(minimapa, 8);
      gtk_widget_set_margin_end(minimapa, 9);
      gtk_widget_set_margin_bottom(minimapa, 18);
      g_signal_connect(minimapa, "draw", G_CALLBACK(desenharMinimapa), this);
      gtk_overlay_add_overlay(GTK_OVERLAY(sobre), minimapa);
      gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), minimapa, TRUE);
      gtk_box_pack_start(GTK_BOX(editorLugar), sobre, TRUE, TRUE, 0);
      gtk_widget_show_all(sobre);
      gtk_widget_set_no_show_all(minimapa, TRUE);
      preencherMinimapa();
      g_signal_connect(area.buffer, "changed", G_CALLBACK(+[](GtkTextBuffer* b, gpointer d) {
                         auto* p = static_cast<PainelDoProjeto*>(d);
                         p->textoAtual = textoDaArea(b);
                         ++p->versaoDoTexto;
                         p->marcarAlteracao();
                       }),
                       this);
      g_signal_connect(area.buffer, "mark-set", G_CALLBACK(+[](GtkTextBuffer* b, GtkTextIter*, GtkTextMark* m, gpointer d) {
                         if (m == gtk_text_buffer_get_insert(b)) static_cast<PainelDoProjeto*>(d)->preencherPosicao();
                       }),
                       this);
      g_signal_connect(area.vista, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer d) -> gboolean {
                         const unsigned m = e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK | GDK_META_MASK);
                         if ((m == GDK_CONTROL_MASK || m == GDK_META_MASK) && gdk_keyval_to_lower(e->keyval) == GDK_KEY_s) {
                           auto* p = static_cast<PainelDoProjeto*>(d);
                           p->escopo.disparar(p->salvarArquivo(), "salvar o arquivo");
                           return TRUE;
                         }
                         if ((m == GDK_CONTROL_MASK || m == GDK_META_MASK) && gdk_keyval_to_lower(e->keyval) == GDK_KEY_f) {
                           static_cast<PainelDoProjeto*>(d)->alternarBusca();
                           return TRUE;
                         }
                         return FALSE;
                       }),
                       this);
      reconstruir();
      gtk_widget_grab_focus(area.vista);
      restaurarPosicaoDoEditor(item.caminho);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
    }
  }

  void marcarAlteracao() {
    const bool mudou = alterado();
    if (minimapa && minimapaLigado) gtk_widget_queue_draw(minimapa);
    if (comparar) gtk_widget_set_sensitive(comparar, mudou);
    if (editorMarca) gtk_widget_set_visible(editorMarca, mudou);
    if (barraPrevia && arquivoAberto)
      previa_page::atualizarBarraEditorPrevia(
          barraPrevia, {.nome = arquivoAberto->nome, .rotulo = previa_page::rotuloDoArquivo(arquivoAberto->nome),
                        .alterado = mudou, .salvando = salvando});
    if (salvar) gtk_widget_set_sensitive(salvar, mudou && !salvando && !somenteLeitura);
    preencherPosicao();
  }

  // "Linha 3, coluna 7  ·  40 linhas  ·  …": the caret is the insert mark.
  void preencherPosicao() {
    if (!statusPosicao || !area.buffer || !arquivoAberto) return;
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_mark(area.buffer, &it, gtk_text_buffer_get_insert(area.buffer));
    const int deslocamento = gtk_text_iter_get_offset(&it);
    if (!posicaoContada || std::get<0>(*posicaoContada) != versaoDoTexto || std::get<1>(*posicaoContada) != deslocamento)
      posicaoContada.emplace(versaoDoTexto, deslocamento,
                             area_trabalho::posicaoNoEditor(textoAtual, static_cast<std::size_t>(deslocamento)));
    const auto& pos = std::get<2>(*posicaoContada);
    const auto p = projeto();
    const std::string texto =
        std::string(t("Linha")) + " " + std::to_string(pos.linha) + ", " + base::minusculas(t("Coluna")) + " " +
        std::to_string(pos.coluna) + "  ·  " + std::to_string(pos.linhas) + " " + base::minusculas(t("Linhas")) +
        "  ·  " + std::to_string(pos.tamanho) + " " + base::minusculas(t("Caracteres")) + "  ·  UTF-8  ·  LF  ·  " +
        t("Espaços") + ": 2  ·  " + (p && p->onde == OndeMora::ssh ? std::string("SSH") : std::string(t("Local")));
    gtk_label_set_text(GTK_LABEL(statusPosicao), texto.c_str());
  }

  base::Tarefa<void> salvarArquivo() {
    if (!arquivoAberto || !area.buffer || salvando || somenteLeitura || !alterado()) co_return;
    auto p = projeto();
    if (!p) co_return;
    const std::string texto = textoAtual;
    const std::size_t geracao = geracaoDoEditor;
    const ItemArquivo item = *arquivoAberto;
    salvando = true;
    erroEditor.reset();
    reconstruir();
    VivoDoPainel vivo{this};
    try {
      auto l = ligacoes(*p);
      Ligacoes lig = co_await std::move(l);
      // Written only over the bytes the editor was opened on: a change made
      // on disk meanwhile stops the save instead of being lost.
      auto gravar = Projetos::instance().gravar(
          item.caminho, texto, *p, {.adaptarFormato = false, .estadoEsperado = visto, .porIA = false, .ligacoes = lig});
      co_await std::move(gravar);
      if (!vivo.naTela()) co_return;
      if (geracao == geracaoDoEditor) {
        textoSalvo = texto;
        visto = EstadoVisto{.bytes = std::vector<std::uint8_t>(texto.begin(), texto.end()), .existia = true};
      }
      esconderAvisos(raiz);
      avisarNoTopo(raiz, AvisoNoTopo{.texto = t("Arquivo salvo"), .duracao = std::chrono::milliseconds(900)});
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const ErroDeEstadoDoArquivo&) {
      if (vivo.naTela() && geracao == geracaoDoEditor)
        erroEditor = t("O arquivo mudou no disco depois de aberto. Nada foi gravado: reabra-o para ver a versão atual.");
    } catch (const std::exception& e) {
      if (vivo.naTela() && geracao == geracaoDoEditor) erroEditor = semPrefixoDeErro(e.what());
    }
    if (!vivo.naTela()) co_return;
    salvando = false;
    reconstruir();
  }

  void irParaPosicao(int linha, int coluna) {
    if (!area.buffer) return;
    const std::size_t d = area_trabalho::deslocamentoDaPosicao(textoAtual, linha, coluna);
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_offset(area.buffer, &it, static_cast<int>(d));
    gtk_text_buffer_place_cursor(area.buffer, &it);
    gtk_text_view_scroll_to_iter(GTK_TEXT_VIEW(area.vista), &it, 0.1, FALSE, 0, 0);
    gtk_widget_grab_focus(area.vista);
  }

  // Only when asked, only for a local project, only over the saved file.
  base::Tarefa<void> analisarProblemas() {
    auto p = projeto();
    if (!p || !arquivoAberto || p->onde != OndeMora::local || analisando) co_return;
    if (alterado()) {
      avisarNoTopo(raiz, AvisoNoTopo{.texto = t("Salve o arquivo antes de analisar.")});
      co_return;
    }
    const std::string caminho = arquivoAberto->caminho;
    analisando = true;
    reconstruir();
    VivoDoPainel vivo{this};
    try {
      auto diagnosticar = DiagnosticosLsp::instance().doArquivo(caminho, Projetos::instance().pastaDeTrabalhoDe(*p));
      auto novos = co_await std::move(diagnosticar);
      if (!vivo.naTela()) co_return;
      problemas = std::move(novos);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      if (!vivo.naTela()) co_return;
      std::string texto = e.what();
      for (std::size_t i; (i = texto.find("Bad state: ")) != std::string::npos;) texto.erase(i, 11);
      avisarNoTopo(raiz, AvisoNoTopo{.texto = texto});
      analisando = false;
      reconstruir();
      co_return;
    }
    analisando = false;
    reconstruir();
    largura::ConstrutorDeEscolha<ProblemaCodigo> construtor =
        [lista = problemas](std::function<void(ProblemaCodigo)> escolher, std::function<void()>) {
          return painelDeProblemas(lista, std::move(escolher));
        };
    largura::OpcoesDoPainel opcoes{.largura = 560, .altura = 560, .nome = "painel-problemas"};
    auto mostrar = largura::escolherNoPainel<ProblemaCodigo>(std::move(construtor), std::move(opcoes));
    auto escolha = co_await std::move(mostrar);
    if (escolha && vivo.naTela() && arquivoAberto && arquivoAberto->caminho == caminho)
      irParaPosicao(escolha->linha, escolha->coluna);
  }

  // The newest task of the conversation that ran in the project's folder.
  std::optional<zerezi::Tarefa> ultimaExecucao(const Projeto& p) const {
    if (campos.conversaId.empty()) return std::nullopt;
    const auto normal = [](const std::string& c) {
      return std::filesystem::path(base::aparar(c)).lexically_normal().string();
    };
    for (const auto& t : Tarefas::instance().daConversa(campos.conversaId))
      if (!base::aparar(t.pasta).empty() && normal(t.pasta) == normal(p.caminho)) return t;
    return std::nullopt;
  }

  // The coverage of coverage/lcov.info when it belongs to the last run.
  std::vector<CoberturaArquivo> coberturaDe(const Projeto& p, const std::optional<zerezi::Tarefa>& execucao) const {
    try {
      const std::filesystem::path arquivo = std::filesystem::path(p.caminho) / "coverage" / "lcov.info";
      if (!std::filesystem::is_regular_file(arquivo)) return {};
      struct stat st{};
      if (::stat(arquivo.c_str(), &st) != 0) return {};
      const std::int64_t modificado = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
      const std::int64_t agora =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
      if (!campos.conversaId.empty()) {
        if (!execucao) return {};
        // The task keeps its last output on the monotonic clock: that is when it ended.
        std::optional<std::int64_t> fim;
        if (!execucao->ativa())
          fim = execucao->ultimaSaida ? agora - (g_get_monotonic_time() - *execucao->ultimaSaida) / 1000 : execucao->criadaEm;
        if (!area_trabalho::coberturaDaExecucao(modificado, execucao->criadaEm, fim, agora)) return {};
      }
      if (std::filesystem::file_size(arquivo) > area_trabalho::kMaiorArquivoLcov) return {};
      std::ifstream f(arquivo, std::ios::binary);
      const std::string texto((std::istreambuf_iterator<char>(f)), {});
      return LeitorLcov::analisar(texto);
    } catch (const std::exception&) {
      return {};
    }
  }

  base::Tarefa<void> abrirTestesProjeto() {
    auto p = projeto();
    if (!p || p->onde != OndeMora::local) co_return;
    VivoDoPainel vivo{this};
    std::shared_ptr<const MapaDoProjeto> mapa;
    try {
      auto mapear = InteligenciaProjeto::instance().mapear(*p);
      mapa = co_await std::move(mapear);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
      co_return;
    }
    if (!vivo.naTela() || !mapa) co_return;
    const auto execucao = ultimaExecucao(*p);
    const auto cobertura = coberturaDe(*p, execucao);
    largura::Construtor construtor = [this, mapa, execucao, cobertura, proj = *p](std::function<void()> fechar) {
      return painelDeTestes(proj, *mapa, execucao, cobertura, fechar);
    };
    largura::OpcoesDoPainel opcoes{.largura = 600, .altura = 620, .nome = "painel-testes"};
    largura::abrirPainel(construtor, opcoes);
  }

  base::Tarefa<void> rodarTesteProjeto(Projeto p, std::string comando) {
    VivoDoPainel vivo{this};
    try {
      auto iniciar = Tarefas::instance().iniciar(comando, campos.conversaId, std::string(t("Testes")) + " · " + comando,
                                                 {.pasta = p.caminho, .escopo = p.caminho});
      const zerezi::Tarefa tarefa = co_await std::move(iniciar);
      if (vivo.naTela())
        avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Teste iniciado em segundo plano")) + ": " + tarefa.id});
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      std::string texto = e.what();
      for (std::size_t i; (i = texto.find("Bad state: ")) != std::string::npos;) texto.erase(i, 11);
      if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = texto});
    }
  }

  // One file run or tested as a background task of the conversation, in the
  // project's folder (on its host for an SSH project).
  base::Tarefa<void> executarItem(ItemArquivo item, bool teste) {
    auto p = projeto();
    if (!p || item.pasta || p->onde == OndeMora::rede) co_return;
    const auto relativo = explorador::relativoAoProjeto(p->caminho, item.caminho, separadorDoPainel(*p));
    const auto comando = relativo ? comandoContextualDoArquivo(*relativo, teste) : std::nullopt;
    if (!comando) co_return;
    VivoDoPainel vivo{this};
    try {
      auto iniciar = Tarefas::instance().iniciar(
          *comando, campos.conversaId, std::string(teste ? t("Testar") : t("Executar")) + " " + item.nome,
          {.pasta = p->caminho, .escopo = p->caminho, .remoto = p->onde == OndeMora::ssh, .porIA = false});
      co_await std::move(iniciar);
      if (!vivo.naTela()) co_return;
      avisarNoTopo(raiz, AvisoNoTopo{.texto = t("Execução iniciada em segundo plano.")});
      mostrarPainelDepois(Painel::tarefas);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
    }
  }

  // ---- run configurations ----
  base::Tarefa<void> abrirExecucoesProjeto() {
    auto p = projeto();
    if (!p || p->onde != OndeMora::local) co_return;
    const auto configuracoes = ConfiguracoesExecucaoProjeto::descobrir(p->caminho);
    if (!naTela()) co_return;
    const Projeto proj = *p;
    largura::Construtor construtor = [this, configuracoes, proj](std::function<void()> fechar) {
      return listaDeExecucoes(configuracoes, [this, proj, fechar](const ConfiguracaoExecucaoProjeto& c, bool depurar) {
        fechar();
        escopo.disparar(rodarConfiguracaoProjeto(proj, c, depurar), "rodar uma configuração do projeto");
      });
    };
    int altura = 560;
    if (GtkWidget* topo = gtk_widget_get_toplevel(raiz); GTK_IS_WINDOW(topo))
      altura = std::min(560, int(gtk_widget_get_allocated_height(topo) * 0.72));
    largura::abrirPainel(construtor, {.largura = 600, .altura = std::max(altura, 200), .nome = "painel-execucoes"});
  }

  // The person sees the exact command before it runs.
  base::Tarefa<void> rodarConfiguracaoProjeto(Projeto p, ConfiguracaoExecucaoProjeto c, bool depurar) {
    VivoDoPainel vivo{this};
    const std::string comando = depurar ? base::aparar(c.comandoDebug) : c.comando;
    auto pergunta = confirmarComando(raiz, depurar ? t("Iniciar depuração?") : t("Executar configuração?"), comando,
                                     depurar ? t("Depurar") : t("Executar"));
    const bool confirmado = co_await std::move(pergunta);
    if (!confirmado || !vivo.naTela()) co_return;
    try {
      auto iniciar = Tarefas::instance().iniciar(
          comando, campos.conversaId, std::string(depurar ? t("Depuração") : t("Execução")) + " · " + c.nome,
          {.pasta = p.caminho, .escopo = p.caminho, .porIA = false});
      const zerezi::Tarefa tarefa = co_await std::move(iniciar);
      if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Tarefa iniciada")) + ": " + tarefa.id});
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      std::string texto = e.what();
      for (std::size_t i; (i = texto.find("Bad state: ")) != std::string::npos;) texto.erase(i, 11);
      if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = texto});
    }
  }

  // ---- quick open ----
  base::Tarefa<void> abrirBuscaRapida() {
    auto p = projeto();
    if (!p || p->onde != OndeMora::local) co_return;
    VivoDoPainel vivo{this};
    std::shared_ptr<const MapaDoProjeto> mapa;
    try {
      auto mapear = InteligenciaProjeto::instance().mapear(*p);
      mapa = co_await std::move(mapear);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      mapa.reset();
    }
    if (!vivo.naTela()) co_return;
    if (!mapa) {
      avisarNoTopo(raiz, AvisoNoTopo{.texto = t("O índice deste projeto não está disponível.")});
      co_return;
    }
    auto escolha = escolherNaBuscaRapida(raiz, mapa);
    const auto arquivo = co_await std::move(escolha);
    if (!arquivo || !vivo.naTela()) co_return;
    abrirItem(ItemArquivo{.nome = std::filesystem::path(arquivo->caminho).filename().string(),
                          .caminho = (std::filesystem::path(p->caminho) / arquivo->caminho).string(),
                          .pasta = false,
                          .tamanho = arquivo->tamanho});
  }

  // ---- other editors ----
  bool podeAbrirEmIde(const std::optional<Projeto>& p) const {
    std::error_code erro;
    return p && p->onde == OndeMora::local && Projetos::instance().daquiMesmo(*p) &&
           std::filesystem::is_directory(p->caminho, erro);
  }

  void abrirPastaNoSistema(const Projeto& p) {
    GError* erro = nullptr;
    const gchar* argv[] = {"xdg-open", p.caminho.c_str(), nullptr};
    if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                       GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                       nullptr, nullptr, &erro)) {
      const std::string texto = erro ? erro->message : "";
      g_clear_error(&erro);
      if (naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Não consegui abrir a pasta")) + ": " + texto});
    }
  }

  // `arquivo` none: the file open in the editor, if any.
  base::Tarefa<void> abrirEmIde(Projeto p, GtkWidget* ancora, std::optional<ItemArquivo> arquivo) {
    if (!podeAbrirEmIde(p) || !naTela()) co_return;
    VivoDoPainel vivo{this};
    gtk::WidgetVivo ancoraViva(ancora);
    const std::int64_t conta = nucleo(estado).store.geracaoDaConta();
    const std::string contaLocal = nucleo(estado).store.contaLocal();
    const std::string identidade = identidadeDoPainel(p);
    auto ainda = [&] {
      return vivo.naTela() && ancoraViva.naTela() && nucleo(estado).store.geracaoDaConta() == conta &&
             nucleo(estado).store.contaLocal() == contaLocal && identidadeDoPainel(projeto()) == identidade;
    };
    auto detectar = IdeExternas::detectar();
    const auto editores = co_await std::move(detectar);
    if (!ainda()) co_return;
    auto menu = escolherIdeDoProjeto(ancora, editores);
    const auto escolha = co_await std::move(menu);
    if (!escolha || !ainda()) co_return;
    if (*escolha == "pasta-sistema") {
      abrirPastaNoSistema(p);
      co_return;
    }
    const auto e = std::find_if(editores.begin(), editores.end(), [&](const IdeExterna& i) { return i.id == *escolha; });
    if (e == editores.end()) co_return;
    const std::string caminho = arquivo ? arquivo->caminho : arquivoAberto ? arquivoAberto->caminho : std::string();
    try {
      e->abrir(caminho, p.caminho);
      if (naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Projeto aberto no")) + " " + e->nome});
    } catch (const std::exception& erro) {
      if (naTela())
        avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Não consegui abrir o editor")) + ": " + erro.what()});
    }
  }

  GtkWidget* painelDeTestes(const Projeto& p, const MapaDoProjeto& mapa, const std::optional<zerezi::Tarefa>& execucao,
                            const std::vector<CoberturaArquivo>& cobertura, std::function<void()> fechar);

  static GtkWidget* painelDeProblemas(std::vector<ProblemaCodigo> todos, std::function<void(ProblemaCodigo)> escolher);

  base::Tarefa<void> fecharEditor() {
    VivoDoPainel vivo{this};
    auto pode = podeFecharEditor();
    if (co_await std::move(pode) && vivo.naTela()) limparEditor();
  }

  base::Tarefa<void> navegarParaPasta(std::string pasta, bool fecharEditorAntes) {
    VivoDoPainel vivo{this};
    if (fecharEditorAntes) {
      auto pode = podeFecharEditor();
      if (!co_await std::move(pode) || !vivo.naTela()) co_return;
      limparEditor();
    }
    auto p = projeto();
    if (!p) co_return;
    for (const auto& a : explorador::ancestraisDaPasta(p->caminho, pasta, separadorDoPainel(*p))) {
      if (a == p->caminho) continue;
      pastasAbertas.insert(a);
      if (!filhos.count(a)) {
        auto r = recarregarPasta(a);
        co_await std::move(r);
        if (!vivo.naTela()) co_return;
      }
    }
    selecionado = pasta;
    reconstruir();
  }

  base::Tarefa<void> fecharProjeto() {
    VivoDoPainel vivo{this};
    auto pode = podeFecharEditor();
    if (!co_await std::move(pode) || !vivo.naTela()) co_return;
    limparEditor();
    soltarLigacoes();
    if (isolado()) {
      if (campos.aoFechar) campos.aoFechar();
    } else {
      auto f = Projetos::instance().fechar();
      co_await std::move(f);
    }
  }

  // ---- item actions ----
  base::Tarefa<void> mutacao(std::function<base::Tarefa<void>()> f) {
    if (ocupado) co_return;
    ocupado = true;
    reconstruir();
    VivoDoPainel vivo{this};
    try {
      auto t = f();
      co_await std::move(t);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
    }
    if (!vivo.naTela()) co_return;
    ocupado = false;
    reconstruir();
  }

  base::Tarefa<void> criarItem(std::string pai, bool pasta) {
    if (!podeEditar()) co_return;
    VivoDoPainel vivo{this};
    acoes::PedidoDeTexto pedido{.nome = "dialogo-criar-no-projeto",
                                .titulo = pasta ? t("Nova pasta") : t("Novo arquivo"),
                                .dica = pasta ? t("Nome da pasta") : t("Nome do arquivo"),
                                .confirmar = t("Criar")};
    auto pedir = acoes::pedirTexto(raiz, std::move(pedido));
    auto nome = co_await std::move(pedir);
    if (!nome || !vivo.naTela()) co_return;
    auto p = projeto();
    if (!p) co_return;
    const std::string n = *nome;
    auto feito = mutacao([this, pai, n, pasta, p]() -> base::Tarefa<void> {
      auto l = ligacoes(*p);
      Ligacoes lig = co_await std::move(l);
      auto criar = pasta ? Projetos::instance().criarPasta(pai, n, *p, {.ligacoes = lig})
                         : Projetos::instance().criarArquivo(pai, n, *p, {.ligacoes = lig});
      ItemArquivo novo = co_await std::move(criar);
      if (pai != p->caminho) pastasAbertas.insert(pai);
      auto r = recarregarPasta(pai);
      co_await std::move(r);
      selecionado = novo.caminho;
      if (!novo.pasta) escopo.disparar(abrirArquivo(novo), "abrir o arquivo criado");
    });
    co_await std::move(feito);
  }

  // Renaming happens in the row itself: its name becomes an editable field.
  void renomearItem(const ItemArquivo& item) {
    if (!podeEditar()) return;
    const auto p = projeto();
    if (!p) return;
    selecionado = item.caminho;
    reconstruir();
    GtkTreeModel* m = GTK_TREE_MODEL(modelo);
    GtkTreeIter it;
    int indice = 0;
    for (bool ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it), ++indice) {
      gchar* c = nullptr;
      gtk_tree_model_get(m, &it, cCaminho, &c, -1);
      const bool esta = c && item.caminho == c;
      g_free(c);
      if (!esta) continue;
      GtkTreePath* tp = gtk_tree_path_new_from_indices(indice, -1);
      g_object_set(rendererDoNome, "editable", TRUE, nullptr);
      gtk_tree_view_set_cursor_on_cell(GTK_TREE_VIEW(arvore), tp, colunaDaArvore, rendererDoNome, TRUE);
      gtk_tree_path_free(tp);
      return;
    }
  }

  void nomeEditado(const std::string& linha, const std::string& texto) {
    g_object_set(rendererDoNome, "editable", FALSE, nullptr);
    renomeando = false;
    GtkTreePath* tp = gtk_tree_path_new_from_string(linha.c_str());
    auto item = tp ? itemDaLinha(tp) : std::nullopt;
    if (tp) gtk_tree_path_free(tp);
    if (!item) return;
    escopo.disparar(confirmarRenomeacao(*item, texto), "renomear um item");
  }

  base::Tarefa<void> confirmarRenomeacao(ItemArquivo item, std::string nome) {
    nome = base::aparar(nome);
    if (nome.empty() || nome == item.nome) {
      reconstruir(); // what came in while the field was open
      co_return;
    }
    auto p = projeto();
    if (!p) co_return;
    auto feito = mutacao([this, item, nome, p]() -> base::Tarefa<void> {
      auto l = ligacoes(*p);
      Ligacoes lig = co_await std::move(l);
      auto r = Projetos::instance().renomear(item, nome, *p, {.ligacoes = lig});
      ItemArquivo novo = co_await std::move(r);
      const std::string pai = Projetos::instance().pastaPai(item.caminho, *p);
      if (arquivoAberto && arquivoAberto->caminho == item.caminho) arquivoAberto = novo;
      auto re = recarregarPasta(pai);
      co_await std::move(re);
      selecionado = novo.caminho;
    });
    co_await std::move(feito);
  }

  base::Tarefa<void> excluirItem(ItemArquivo item) {
    if (!podeEditar()) co_return;
    VivoDoPainel vivo{this};
    std::vector<acoes::BotaoDoDialogo> botoes{
        {.rotulo = t("Mover para a lixeira"), .resposta = "excluir", .preenchido = true, .perigo = true}};
    auto r = co_await acoes::perguntar(raiz, "dialogo-excluir-do-projeto", t("Mover para a lixeira?"), item.nome,
                                       std::move(botoes));
    if (!r || !vivo.naTela()) co_return;
    auto p = projeto();
    if (!p) co_return;
    auto feito = mutacao([this, item, p]() -> base::Tarefa<void> {
      auto l = ligacoes(*p);
      Ligacoes lig = co_await std::move(l);
      auto lixo = Projetos::instance().moverParaLixeira(item, *p, {.ligacoes = lig});
      co_await std::move(lixo);
      if (arquivoAberto && arquivoAberto->caminho == item.caminho) limparEditor();
      const std::string pai = Projetos::instance().pastaPai(item.caminho, *p);
      auto re = recarregarPasta(pai);
      co_await std::move(re);
    });
    co_await std::move(feito);
  }

  // A local copy for the viewer or a download: the file itself here, a
  // private copy for a remote project.
  base::Tarefa<std::pair<std::string, bool>> arquivoLocal(ItemArquivo item, Projeto p) {
    if (p.onde == OndeMora::local) co_return std::pair<std::string, bool>{item.caminho, false};
    auto l = ligacoes(p);
    Ligacoes lig = co_await std::move(l);
    auto ler = Projetos::instance().lerBytes(item.caminho, p, {.ligacoes = lig});
    auto bytes = co_await std::move(ler);
    co_return std::pair<std::string, bool>{copias_temporarias::gravar(item.nome, bytes), true};
  }

  base::Tarefa<void> visualizar(ItemArquivo item) {
    auto p = projeto();
    if (!p) co_return;
    VivoDoPainel vivo{this};
    try {
      auto local = arquivoLocal(item, *p);
      auto [caminho, copia] = co_await std::move(local);
      if (!vivo.naTela()) {
        if (copia) copias_temporarias::remover(caminho);
        co_return;
      }
      area_trabalho::ArquivoVisualizavel a{.caminhoLocal = caminho, .nome = item.nome, .caminhoNoProjeto = item.caminho};
      a.copiaTemporaria = copia;
      VisualizadoresDeArquivo::instance().definir(std::move(a), campos.conversaId.empty()
                                                                     ? std::nullopt
                                                                     : std::optional<std::string>(campos.conversaId));
      mostrarPainelDepois(Painel::arquivo);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
    }
  }

  base::Tarefa<void> baixar(ItemArquivo item) {
    auto p = projeto();
    if (!p) co_return;
    VivoDoPainel vivo{this};
    try {
      auto local = arquivoLocal(item, *p);
      auto [caminho, copia] = co_await std::move(local);
      if (vivo.naTela()) {
        auto b = baixarArquivo(estado, raiz, caminho, Documentos::mimeDe(item.nome), item.nome);
        co_await std::move(b);
      }
      if (copia) copias_temporarias::remover(caminho);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
    }
  }

  base::Tarefa<void> menuDoItem(ItemArquivo item, largura::Ponto ponto) {
    auto p = projeto();
    if (!p) co_return;
    const std::string identidade = identidadeDoPainel(p);
    const std::int64_t conta = nucleo(estado).store.geracaoDaConta();
    const bool editar = podeEditar();
    const bool local = p->onde == OndeMora::local && Projetos::instance().daquiMesmo(*p);
    std::vector<largura::ItemNoPonteiro<std::string>> itens;
    if (item.pasta) itens.push_back({"folder-open-symbolic", false, t("Abrir pasta"), "abrir"});
    else {
      itens.push_back({"document-edit-symbolic", false, t("Editar arquivo"), "abrir"});
      itens.push_back({"view-reveal-symbolic", false, t("Visualizar"), "visualizar"});
      if (Previa::ehArquivoVisivel(item.nome)) {
        itens.push_back({"web-browser-symbolic", false, t("Abrir no Zerezi"), "previaZerezi"});
        itens.push_back({"web-browser-symbolic", false, t("Abrir no navegador"), "previaNavegador"});
      }
      itens.push_back({"folder-download-symbolic", false, t("Baixar para este aparelho"), "baixar"});
      const auto relativo = explorador::relativoAoProjeto(p->caminho, item.caminho, separadorDoPainel(*p));
      if (p->onde != OndeMora::rede && relativo) {
        if (arquivoExecutavelNoZerezi(*relativo))
          itens.push_back({"media-playback-start-symbolic", false, t("Executar arquivo"), "executar"});
        if (arquivoDeTesteNoZerezi(*relativo))
          itens.push_back({"system-run-symbolic", false, t("Testar arquivo"), "testar"});
      }
    }
    itens.push_back({"edit-copy-symbolic", false, t("Copiar caminho"), "copiarCaminho"});
    if (local) itens.push_back({"folder-symbolic", false, t("Mostrar na pasta"), "mostrarNaPasta"});
    if (podeAbrirEmIde(p)) itens.push_back({"text-x-script-symbolic", false, t("Abrir em outro editor"), "abrirEmIde"});
    if (editar) {
      if (item.pasta) {
        itens.push_back({"document-new-symbolic", false, t("Novo arquivo"), "novoArquivo"});
        itens.push_back({"folder-new-symbolic", false, t("Nova pasta"), "novaPasta"});
      }
      itens.push_back({"document-edit-symbolic", false, t("Renomear"), "renomear"});
      itens.push_back({"user-trash-symbolic", true, t("Excluir"), "excluir"});
    }
    VivoDoPainel vivo{this};
    auto menu = largura::menuNoPonteiro<std::string>(arvore, ponto, std::move(itens));
    auto escolha = co_await std::move(menu);
    // A new project or account meanwhile makes the choice stale.
    if (!escolha || !vivo.naTela() || identidadeDoPainel(projeto()) != identidade ||
        nucleo(estado).store.geracaoDaConta() != conta)
      co_return;
    const std::string& a = *escolha;
    if (a == "abrir") abrirItem(item);
    else if (a == "visualizar") escopo.disparar(visualizar(item), "visualizar o arquivo");
    else if (a == "previaZerezi") escopo.disparar(abrirPreviaDoArquivo(item, false), "abrir a prévia do arquivo");
    else if (a == "previaNavegador") escopo.disparar(abrirPreviaDoArquivo(item, true), "abrir o arquivo no navegador");
    else if (a == "baixar") escopo.disparar(baixar(item), "baixar o arquivo");
    else if (a == "executar") escopo.disparar(executarItem(item, false), "executar o arquivo");
    else if (a == "testar") escopo.disparar(executarItem(item, true), "testar o arquivo");
    else if (a == "copiarCaminho")
      gtk_clipboard_set_text(gtk_widget_get_clipboard(raiz, GDK_SELECTION_CLIPBOARD), item.caminho.c_str(), -1);
    else if (a == "mostrarNaPasta") {
      const std::string pasta = item.pasta ? item.caminho : Projetos::instance().pastaPai(item.caminho, *p);
      if (cartoes::abrirPasta(pasta, cartoes::lancarDesanexado) != cartoes::AberturaDaPasta::aberta)
        avisarNoTopo(raiz, AvisoNoTopo{.texto = t("Não foi possível abrir a pasta.")});
    } else if (a == "abrirEmIde") escopo.disparar(abrirEmIde(*p, arvore, item), "abrir em outro editor");
    else if (a == "novoArquivo") escopo.disparar(criarItem(item.caminho, false), "criar um arquivo");
    else if (a == "novaPasta") escopo.disparar(criarItem(item.caminho, true), "criar uma pasta");
    else if (a == "renomear") renomearItem(item);
    else if (a == "excluir") escopo.disparar(excluirItem(item), "excluir um item");
  }

  // ---- previews of web files ----
  // Served from the project's folder when the file is here; otherwise its
  // text goes to a preview file. `destino` is "zerezi" (the app's own
  // browser or preview window) or "navegador" (the desktop's browser).
  base::Tarefa<void> abrirPreviaDoArquivo(ItemArquivo item, bool noNavegador) {
    if (!Previa::ehArquivoVisivel(item.nome)) co_return;
    auto p = projeto();
    if (!p) co_return;
    VivoDoPainel vivo{this};
    const std::string ext = base::minusculasAscii(std::filesystem::path(item.nome).extension().string());
    const bool php = ext == ".php" || ext == ".phtml";
    std::error_code erro;
    const bool aqui = p->onde == OndeMora::local && std::filesystem::is_regular_file(item.caminho, erro);
    const std::optional<std::string> conversa =
        campos.conversaId.empty() ? std::nullopt : std::optional<std::string>(campos.conversaId);
    try {
      std::string endereco, arquivoLocal;
      if (aqui && noNavegador) {
        // The person picks the browser; the row menu already has "Abrir no Zerezi".
        gchar* uri = g_filename_to_uri(item.caminho.c_str(), nullptr, nullptr);
        const std::string local = uri ? uri : "";
        g_free(uri);
        auto menu = previa_page::mostrarAbrirCom(arvore, local, item.caminho,
                                                 {.permitirZerezi = false, .raizProjeto = p->caminho});
        co_await std::move(menu);
        co_return;
      }
      if (aqui) {
        auto servir = ServidorPrevia::abrir(item.caminho, p->caminho);
        endereco = (co_await std::move(servir)).url;
      } else {
        if (php) throw FalhaServidorPrevia("php_projeto_nao_local");
        auto l = ligacoes(*p);
        Ligacoes lig = co_await std::move(l);
        auto ler = Projetos::instance().ler(item.caminho, *p, {.ligacoes = lig});
        std::string texto = co_await std::move(ler);
        const auto ponto = item.nome.find_last_of('.');
        auto gravar = Previa::gravar(std::move(texto), base::minusculasAscii(ponto == std::string::npos ? item.nome
                                                                                              : item.nome.substr(ponto + 1)));
        arquivoLocal = co_await std::move(gravar);
      }
      if (!vivo.naTela()) co_return;
      if (noNavegador) {
        auto abrir = endereco.empty() ? AberturaDeUrls::instance().abrirArquivo(arquivoLocal)
                                      : AberturaDeUrls::instance().abrir(endereco);
        co_await std::move(abrir);
        co_return;
      }
      if (endereco.empty()) {
        gchar* uri = g_filename_to_uri(arquivoLocal.c_str(), nullptr, nullptr);
        endereco = uri ? uri : "";
        g_free(uri);
      }
      if (conversa) {
        Navegadores::instance().de(conversa).abrirUrl(endereco);
        mostrarPainelDepois(Painel::navegador);
      } else {
        auto testar = previa_page::testarUriNoZerezi(raiz, endereco, item.nome,
                                                      arquivoLocal.empty() ? std::nullopt
                                                                           : std::optional<std::string>(arquivoLocal));
        co_await std::move(testar);
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const FalhaServidorPrevia& f) {
      if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = t(mensagemFalhaServidorPrevia(f).c_str())});
    } catch (const std::exception& e) {
      if (vivo.naTela())
        avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Não consegui abrir a prévia")) + ": " + e.what()});
    }
  }

  // "Testar arquivo" of the editor. A file of this computer is served from
  // the project's folder (the unsaved text in its place); a file of an SSH
  // host or of another device goes, as the editor holds it, to a preview
  // file here.
  base::Tarefa<void> testarArquivo(GtkWidget* botao) {
    const auto p = projeto();
    if (!p || !arquivoAberto || !area.buffer || !Previa::ehArquivoVisivel(arquivoAberto->nome)) co_return;
    const ItemArquivo item = *arquivoAberto;
    std::error_code erro;
    if (p->onde == OndeMora::local && std::filesystem::is_regular_file(item.caminho, erro)) {
      std::optional<std::string> conteudo;
      if (alterado()) conteudo = textoAtual;
      auto testar = previa_page::testarArquivoDoEditor(botao, item.caminho, std::move(conteudo), p->caminho);
      co_await std::move(testar);
      co_return;
    }
    VivoDoPainel vivo{this};
    gtk::WidgetVivo ancora(botao);
    try {
      const auto ponto = item.nome.find_last_of('.');
      const std::string ext = base::minusculasAscii(ponto == std::string::npos ? item.nome : item.nome.substr(ponto + 1));
      if (ext == "php" || ext == "phtml") throw FalhaServidorPrevia("php_projeto_nao_local");
      auto gravar = Previa::gravar(textoAtual, ext);
      const std::string arquivo = co_await std::move(gravar);
      if (!vivo.naTela() || !ancora.naTela()) co_return;
      auto testar = previa_page::testarNoNavegador(botao, arquivo);
      co_await std::move(testar);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const FalhaServidorPrevia& f) {
      if (vivo.naTela() && ancora.naTela())
        avisarNoTopo(raiz, AvisoNoTopo{.texto = t(mensagemFalhaServidorPrevia(f).c_str())});
    } catch (const std::exception& e) {
      if (vivo.naTela() && ancora.naTela())
        avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Não consegui abrir a prévia")) + ": " + e.what()});
    }
  }

  // ---- moving by dragging, and files from the desktop ----
  // A folder row takes any other row; the tree area (`pasta` none) stands for the root.
  bool aceitaSoltarEm(const ItemArquivo& arrastadoAgora, const std::optional<ItemArquivo>& pasta) const {
    if (!podeEditar()) return false;
    return !pasta || (pasta->pasta && pasta->caminho != arrastadoAgora.caminho);
  }

  base::Tarefa<void> moverPara(ItemArquivo item, std::string pastaDestino) {
    auto p = projeto();
    if (!p || ocupado) co_return;
    std::string destino;
    try {
      destino = Projetos::instance().caminhoFilho(pastaDestino, item.nome, *p);
    } catch (const std::exception&) {
      co_return;
    }
    if (Projetos::_mesmoCaminho(destino, item.caminho, *p)) co_return;
    VivoDoPainel vivo{this};
    bool moveu = false;
    auto feito = mutacao([this, item, destino, p, &moveu]() -> base::Tarefa<void> {
      auto l = ligacoes(*p);
      Ligacoes lig = co_await std::move(l);
      auto mover = Projetos::instance().mover(item, destino, *p, {.ligacoes = lig});
      co_await std::move(mover);
      moveu = true;
    });
    co_await std::move(feito);
    if (!moveu || !vivo.naTela()) co_return;
    if (arquivoAberto && arquivoAberto->caminho == item.caminho) arquivoAberto->caminho = destino;
    auto raizDeNovo = recarregarRaiz();
    co_await std::move(raizDeNovo);
    if (vivo.naTela())
      avisarNoTopo(raiz, AvisoNoTopo{.texto = item.nome + " " + t("movido com segurança"),
                                     .duracao = std::chrono::milliseconds(2000)});
  }

  // Copies into the project's root; an existing file is never replaced, and a
  // change of project or account stops the rest.
  base::Tarefa<void> receberArquivosDoSistema(std::vector<ArquivoDeEntrada> arquivos, Projeto p) {
    if (ocupado) co_return;
    VivoDoPainel vivo{this};
    const std::int64_t conta = nucleo(estado).store.geracaoDaConta();
    const std::string identidade = identidadeDoPainel(p);
    auto valida = [this, vivo, conta, identidade] {
      return vivo.naTela() && identidadeDoPainel(projeto()) == identidade &&
             nucleo(estado).store.geracaoDaConta() == conta;
    };
    if (!valida()) co_return;
    ocupado = true;
    reconstruir();
    try {
      auto l = ligacoes(p);
      Ligacoes lig = co_await std::move(l);
      bool inteira = true;
      for (const auto& a : arquivos) {
        if (!valida()) {
          inteira = false;
          break;
        }
        const std::string nome = std::filesystem::path(a.nome.empty() ? a.caminho : a.nome).filename().string();
        if (nome.empty() || nome == "." || nome == "..") continue;
        std::error_code erro;
        const std::int64_t tamanho =
            a.tamanho ? *a.tamanho : a.bytes ? std::int64_t(a.bytes->size()) : std::int64_t(std::filesystem::file_size(a.caminho, erro));
        if (erro) throw std::runtime_error(nome + ": " + erro.message());
        if (tamanho > kMaiorArquivoSolto) throw std::runtime_error(nome + ": " + t("passa do teto de") + " 20 MB.");
        std::vector<std::uint8_t> bytes;
        if (a.bytes) bytes = *a.bytes;
        else {
          std::ifstream f(a.caminho, std::ios::binary);
          if (!f) throw std::runtime_error(nome + ": " + t("Não foi possível ler o arquivo."));
          bytes.assign(std::istreambuf_iterator<char>(f), {});
          if (bytes.size() > kMaiorArquivoSolto) throw std::runtime_error(nome + ": " + t("passa do teto de") + " 20 MB.");
        }
        if (!valida()) {
          inteira = false;
          break;
        }
        const std::string destino =
            p.onde == OndeMora::local ? (std::filesystem::path(p.caminho) / nome).string()
                                      : (p.caminho.ends_with('/') ? p.caminho : p.caminho + "/") + nome;
        AntesDeGravar antes = [valida, nome](bool existia, std::vector<std::uint8_t>) {
          return antesDeGravarSolto(valida(), existia, nome);
        };
        auto gravar = Projetos::instance().gravarBytes(destino, std::move(bytes), p, {.antesDeGravar = antes, .ligacoes = lig});
        co_await std::move(gravar);
      }
      if (inteira && valida()) {
        auto re = recarregarPasta(p.caminho);
        co_await std::move(re);
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
    }
    if (!vivo.naTela()) co_return;
    ocupado = false;
    reconstruir();
  }

  // A dragged row let go over the row at `linha` (none: the tree's empty area).
  bool soltarLinha(const ItemArquivo& item, const std::optional<ItemArquivo>& sobre) {
    auto p = projeto();
    if (!p) return false;
    std::optional<ItemArquivo> pasta = sobre && sobre->pasta ? sobre : std::nullopt;
    if (!aceitaSoltarEm(item, pasta)) return false;
    escopo.disparar(moverPara(item, pasta ? pasta->caminho : p->caminho), "mover um item do projeto");
    return true;
  }

  std::optional<ItemArquivo> itemDoCaminho(const std::string& caminho) const {
    GtkTreeModel* m = GTK_TREE_MODEL(modelo);
    GtkTreeIter it;
    int indice = 0;
    for (bool ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it), ++indice) {
      gchar* c = nullptr;
      gtk_tree_model_get(m, &it, cCaminho, &c, -1);
      const bool esta = c && caminho == c;
      g_free(c);
      if (!esta) continue;
      GtkTreePath* tp = gtk_tree_path_new_from_indices(indice, -1);
      auto item = itemDaLinha(tp);
      gtk_tree_path_free(tp);
      return item;
    }
    return std::nullopt;
  }

  // Only an editable tree lets its rows be dragged.
  void ligarArrasto() {
    const bool querido = podeEditar();
    if (querido == arrastoLigado) return;
    arrastoLigado = querido;
    static const GtkTargetEntry alvo{const_cast<gchar*>(kAlvoDaLinhaDoProjeto), GTK_TARGET_SAME_WIDGET, 0};
    if (querido) gtk_tree_view_enable_model_drag_source(GTK_TREE_VIEW(arvore), GDK_BUTTON1_MASK, &alvo, 1, GDK_ACTION_MOVE);
    else gtk_tree_view_unset_rows_drag_source(GTK_TREE_VIEW(arvore));
  }

  void abrirItem(const ItemArquivo& item) {
    if (item.pasta) escopo.disparar(alternarPasta(item), "abrir uma pasta");
    else escopo.disparar(abrirArquivo(item), "abrir um arquivo");
  }

  std::optional<ItemArquivo> itemDaLinha(GtkTreePath* caminho) const {
    GtkTreeIter it;
    if (!gtk_tree_model_get_iter(GTK_TREE_MODEL(modelo), &it, caminho)) return std::nullopt;
    gchar* c = nullptr;
    gchar* n = nullptr;
    gboolean pasta = FALSE;
    gtk_tree_model_get(GTK_TREE_MODEL(modelo), &it, cCaminho, &c, cNome, &n, cPasta, &pasta, -1);
    ItemArquivo item{.nome = n ? n : "", .caminho = c ? c : "", .pasta = pasta != FALSE};
    g_free(c);
    g_free(n);
    return item;
  }

  // The folder chosen from a conversation's empty panel becomes that
  // conversation's project, whether or not it has talked already.
  base::Tarefa<void> guardarProjetoNaConversa() {
    const auto& atual = Projetos::instance().atual;
    if (campos.conversaId.empty() || !atual) co_return;
    auto mover = projetosDasConversas(estado).moverParaProjeto(campos.conversaId, atual->nome);
    co_await std::move(mover);
  }

  // ---- the task's changes ----
  std::vector<MudancaObservada> mudancasDaMissao() const {
    if (campos.conversaId.empty()) return {};
    return mudancasObservadasDaConversa(nucleo(estado).messages, campos.conversaId);
  }

  void abrirMudancaDaMissao(const MudancaObservada& m) {
    const auto p = projeto();
    if (!p) return;
    if (auto item = explorador::arquivoDaMudanca(p->caminho, m, separadorDoPainel(*p)))
      escopo.disparar(abrirArquivo(*item), "abrir um arquivo mudado pela tarefa");
  }

  std::string corDaMudanca(TipoMudancaObservada tipo) const {
    if (tipo != TipoMudancaObservada::removida) return explorador::corDaMudanca(tipo);
    GdkRGBA c;
    if (!gtk_style_context_lookup_color(gtk_widget_get_style_context(raiz), "error_color", &c)) return "#C01C28";
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", int(c.red * 255), int(c.green * 255), int(c.blue * 255));
    return hex;
  }

  GtkWidget* emblemaDaMudanca(TipoMudancaObservada tipo) const {
    GtkWidget* l = gtk_label_new(explorador::letraDaMudanca(tipo));
    gtk_style_context_add_class(gtk_widget_get_style_context(l), "mudanca-emblema");
    gtk_style_context_add_class(gtk_widget_get_style_context(l), tipo == TipoMudancaObservada::adicionada   ? "mudanca-a"
                                                                 : tipo == TipoMudancaObservada::modificada ? "mudanca-m"
                                                                                                            : "mudanca-d");
    return l;
  }

  void preencherMudancas(const std::vector<MudancaObservada>& mudancas) {
    gtk_widget_set_visible(mudancasSecao, !mudancas.empty() && filtroAtual().empty());
    if (mudancasMostradas && *mudancasMostradas == mudancas) return;
    // Added and removed files show in the tree once the folders are listed again.
    if (mudancasMostradas && !atualizarAposMudancas)
      atualizarAposMudancas = g_timeout_add(320, +[](gpointer d) -> gboolean {
        auto* p = static_cast<PainelDoProjeto*>(d);
        p->atualizarAposMudancas = 0;
        for (const auto& [pasta, _] : p->filhos) p->escopo.disparar(p->recarregarPasta(pasta), "listar o projeto de novo");
        return G_SOURCE_REMOVE;
      }, this);
    mudancasMostradas = mudancas;
    gtk_label_set_text(GTK_LABEL(mudancasContagem), std::to_string(mudancas.size()).c_str());
    gtk::esvaziar(mudancasLista);
    for (std::size_t i = 0; i < mudancas.size(); ++i) {
      const auto& m = mudancas[i];
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      gtk_widget_set_size_request(linha, -1, 28);
      gtk_widget_set_margin_start(linha, 16);
      gtk_box_pack_start(GTK_BOX(linha), emblemaDaMudanca(m.tipo), FALSE, FALSE, 0);
      GtkWidget* nome = gtk_label_new(nullptr);
      gchar* marcado = g_markup_printf_escaped(m.tipo == TipoMudancaObservada::removida ? "<tt><s>%s</s></tt>" : "<tt>%s</tt>",
                                               m.caminho.c_str());
      gtk_label_set_markup(GTK_LABEL(nome), marcado);
      g_free(marcado);
      gtk_label_set_xalign(GTK_LABEL(nome), 0);
      gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_MIDDLE);
      gtk_box_pack_start(GTK_BOX(linha), nome, TRUE, TRUE, 0);
      GtkWidget* botao = gtk_button_new();
      gtk_widget_set_name(botao, ("mudanca-da-missao-" + std::to_string(i)).c_str());
      gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
      gtk_container_add(GTK_CONTAINER(botao), linha);
      // A removed file has nothing to open.
      if (m.tipo == TipoMudancaObservada::removida) gtk_widget_set_sensitive(botao, FALSE);
      else gtk::aoClicar(botao, [this, m] { abrirMudancaDaMissao(m); });
      gtk_box_pack_start(GTK_BOX(mudancasLista), botao, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(mudancasLista);
  }

  // ---- drawing ----
  std::string filtroAtual() const {
    std::string f = base::aparar(gtk_entry_get_text(GTK_ENTRY(filtro)));
    gchar* m = g_utf8_strdown(f.c_str(), -1);
    f = m;
    g_free(m);
    return f;
  }

  void preencherArvore(const Projeto& p) {
    // Refilling the model would close the name field being typed; the tree
    // catches up when the field closes.
    if (renomeando) return;
    const auto linhas = explorador::linhasDaArvore(p.caminho, filhos, pastasAbertas, pastasCarregando, filtroAtual());
    const auto mudancas = mudancasDaMissao();
    preencherMudancas(mudancas);
    const char sep = separadorDoPainel(p);
    arvoreMudando = true;
    std::vector<LinhaDoExplorador> doModelo;
    doModelo.reserve(linhas.size());
    std::optional<int> linhaSelecionada;
    int n = 0;
    for (const auto& l : linhas) {
      LinhaDoExplorador linha{.linha = l};
      if (!mudancas.empty())
        if (const auto m = explorador::mudancaDoItem(p.caminho, l.item, mudancas, sep)) {
          linha.mudanca = explorador::letraDaMudanca(m->tipo);
          linha.cor = corDaMudanca(m->tipo);
        }
      if (selecionado && *selecionado == l.item.caminho) linhaSelecionada = n;
      doModelo.push_back(std::move(linha));
      ++n;
    }
    // A fresh model each time: the view reads only the rows it shows.
    GtkTreeModel* novo = novoModeloDoExplorador(std::move(doModelo));
    gtk_tree_view_set_model(GTK_TREE_VIEW(arvore), novo);
    g_object_unref(novo);
    modelo = novo;
    if (linhaSelecionada) {
      GtkTreePath* tp = gtk_tree_path_new_from_indices(*linhaSelecionada, -1);
      gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(arvore)), tp);
      gtk_tree_path_free(tp);
    }
    arvoreMudando = false;
    const bool vazia = linhas.empty();
    gtk_stack_set_visible_child_name(GTK_STACK(arvorePilha), erroArvore ? "erro" : vazia ? "vazia" : "lista");
    gtk_label_set_text(GTK_LABEL(vazioDaArvore), filtroAtual().empty()
                                                     ? (carregando ? "" : t("Pasta vazia."))
                                                     : t("Nenhum arquivo corresponde ao filtro."));
  }

  // A ring while the analysis runs; a green check with no problems, the
  // error sign with some.
  void preencherChipDeProblemas() {
    GtkWidget* imagem = nullptr;
    if (analisando) {
      imagem = gtk_spinner_new();
      gtk_spinner_start(GTK_SPINNER(imagem));
    } else {
      imagem = gtk_image_new_from_icon_name(problemas.empty() ? "emblem-ok-symbolic" : "dialog-error-symbolic",
                                            GTK_ICON_SIZE_MENU);
      gtk_style_context_add_class(gtk_widget_get_style_context(imagem),
                                  problemas.empty() ? "editor-sem-problemas" : "editor-com-problemas");
    }
    gtk_widget_set_name(imagem, analisando ? "editor-problemas-analisando" : "editor-problemas-icone");
    gtk_button_set_image(GTK_BUTTON(botaoProblemas), imagem);
  }

  void preencherEditor(const Projeto& p) {
    if (!arquivoAberto) return;
    gtk::esvaziar(breadcrumb);
    const char sep = separadorDoPainel(p);
    const auto passos = explorador::passosDoCaminho(p.caminho, p.nome, arquivoAberto->caminho, sep);
    for (std::size_t i = 0; i < passos.size(); ++i) {
      if (i) gtk_box_pack_start(GTK_BOX(breadcrumb), gtk_label_new("›"), FALSE, FALSE, 0);
      const bool ultimo = i + 1 == passos.size();
      GtkWidget* b = gtk_button_new_with_label(passos[i].nome.c_str());
      gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
      gtk_widget_set_name(b, ("editor-breadcrumb-" + std::to_string(i)).c_str());
      gtk_widget_set_sensitive(b, !ultimo);
      const std::string pasta = passos[i].pasta;
      gtk::aoClicar(b, [this, pasta] {
        escopo.disparar(navegarParaPasta(pasta, larguraDoCorpo < kLarguraParaExploradorAoLado), "ir para a pasta");
      });
      gtk_box_pack_start(GTK_BOX(breadcrumb), b, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(breadcrumb);
    gtk_label_set_text(GTK_LABEL(editorNome), arquivoAberto->nome.c_str());
    gtk_widget_set_visible(editorMarca, alterado());
    previa_page::atualizarBarraEditorPrevia(
        barraPrevia, {.nome = arquivoAberto->nome, .rotulo = previa_page::rotuloDoArquivo(arquivoAberto->nome),
                      .alterado = alterado(), .salvando = salvando});
    gtk_widget_set_sensitive(salvar, alterado() && !salvando && !somenteLeitura);
    gtk_widget_set_sensitive(comparar, alterado());
    gtk_widget_set_visible(abrirEmIdeBotao, podeAbrirEmIde(p));
    gtk_widget_set_visible(botaoProblemas, p.onde == OndeMora::local);
    gtk_widget_set_visible(testarPagina, Previa::ehArquivoVisivel(arquivoAberto->nome));
    gtk_button_set_label(GTK_BUTTON(botaoProblemas),
                         (std::string(t("Problemas")) + " " + std::to_string(problemas.size())).c_str());
    preencherChipDeProblemas();
    gtk_widget_set_sensitive(botaoProblemas, !analisando);
    const bool editavel = area.vista && gtk_text_view_get_editable(GTK_TEXT_VIEW(area.vista));
    gtk_image_set_from_icon_name(GTK_IMAGE(statusModoIcone), editavel ? "document-edit-symbolic" : "changes-prevent-symbolic",
                                 GTK_ICON_SIZE_MENU);
    gtk_label_set_text(GTK_LABEL(statusModo), editavel ? t("Editor") : t("Somente leitura"));
    preencherPosicao();
    preencherBusca();
    std::optional<std::string> faixa = erroEditor;
    if (!faixa && somenteLeitura) faixa = t("Este arquivo não é texto UTF-8: aberto só para leitura.");
    gtk_label_set_text(GTK_LABEL(editorErro), faixa.value_or("").c_str());
    gtk_widget_set_visible(editorErro, faixa.has_value());
  }

  void reconstruir() {
    if (!raiz) return;
    const auto p = projeto();
    if (!p) {
      gtk_stack_set_visible_child_name(GTK_STACK(pilha), "sem-projeto");
      return;
    }
    gtk_stack_set_visible_child_name(GTK_STACK(pilha), "com-projeto");
    gtk_image_set_from_icon_name(GTK_IMAGE(iconeDoProjeto), p->onde == OndeMora::ssh ? "network-server-symbolic" : "folder-symbolic",
                                 GTK_ICON_SIZE_MENU);
    gtk::definirTexto(rotulo, p->rotulo());
    const std::string dica = p->onde == OndeMora::ssh ? p->usuario + "@" + p->host + ":" + p->caminho : p->caminho;
    gtk_widget_set_tooltip_text(rotulo, dica.c_str());
    gtk_widget_set_visible(testes, p->onde == OndeMora::local);
    gtk_widget_set_visible(buscaRapida, p->onde == OndeMora::local);
    gtk_widget_set_visible(execucoes, p->onde == OndeMora::local);
    gtk_widget_set_visible(giro, ocupado);
    gtk_widget_set_visible(criar, !ocupado);
    gtk_widget_set_sensitive(criar, podeEditar());
    gtk_widget_set_visible(faixaNegada, negado());
    gtk_widget_set_visible(progresso, carregando && !arquivoAberto);
    gtk::definirTexto(linhaDoProjeto, p->nome);
    if (erroArvore) {
      gtk_image_set_from_icon_name(GTK_IMAGE(erroIcone), p->onde == OndeMora::ssh ? "network-offline-symbolic" : "folder-symbolic",
                                   GTK_ICON_SIZE_DIALOG);
      gtk::definirTexto(erroTitulo, p->onde == OndeMora::ssh ? t("Sem sessão neste servidor") : t("Não deu para abrir a pasta"));
      gtk::definirTexto(erroTexto, *erroArvore);
    }
    ligarArrasto();
    preencherArvore(*p);
    preencherEditor(*p);
    dispor();
  }

  // The explorer alone, the editor alone, or both side by side from 720 pixels.
  void dispor() {
    const bool editor = arquivoAberto.has_value();
    const bool lado = editor && larguraDoCorpo >= kLarguraParaExploradorAoLado;
    gtk_widget_set_visible(exploradorCaixa, !editor || lado);
    gtk_widget_set_visible(editorCaixa, editor);
    if (lado) {
      const double maxima = std::max(200.0, larguraDoCorpo - 320.0);
      const int l = static_cast<int>(std::clamp(AreaTrabalho::instance().larguraExplorador(), 200.0, maxima));
      if (gtk_paned_get_position(GTK_PANED(corpo)) != l) {
        arvoreMudando = true;
        gtk_paned_set_position(GTK_PANED(corpo), l);
        arvoreMudando = false;
      }
    }
  }

  // Diagnostics of the open file read by anyone (the model's tool among them).
  void diagnosticosChegaram(const std::string& caminho, const std::vector<ProblemaCodigo>& lista) {
    if (!raiz || !arquivoAberto || lsp::canonico(arquivoAberto->caminho) != caminho) return;
    problemas = lista;
    reconstruir();
  }

  void parar() {
    if (restaurandoPosicao && editorRolagem) gtk_widget_remove_tick_callback(editorRolagem, restaurandoPosicao);
    restaurandoPosicao = 0;
    if (assinaturaDiagnosticos) DiagnosticosLsp::instance().cancelar(assinaturaDiagnosticos);
    assinaturaDiagnosticos = 0;
    if (atualizarAposMudancas) g_source_remove(atualizarAposMudancas);
    atualizarAposMudancas = 0;
    pararTerminal();
    if (ouvinteEstado) nucleo(estado).removerOuvinte(ouvinteEstado);
    if (ouvinteProjetos) Projetos::instance().removerOuvinte(ouvinteProjetos);
    if (ouvinteArea) AreaTrabalho::instance().removerOuvinte(ouvinteArea);
    ouvinteEstado = ouvinteProjetos = ouvinteArea = 0;
    raiz = nullptr;
  }
};

bool VivoDoPainel::naTela() const { return p->raiz != nullptr; }

std::string umaCasa(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

GtkWidget* rotuloDosTestes(const std::string& texto, const char* nome, bool apagado = false) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  if (apagado) gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

GtkWidget* PainelDoProjeto::painelDeTestes(const Projeto& p, const MapaDoProjeto& mapa,
                                           const std::optional<zerezi::Tarefa>& execucao,
                                           const std::vector<CoberturaArquivo>& cobertura, std::function<void()> fechar) {
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(raiz, "testes-do-projeto");
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 12);
  std::vector<const ArquivoIndexado*> arquivos;
  for (const auto& a : mapa.arquivos)
    if (a.teste) arquivos.push_back(&a);
  const auto total = area_trabalho::coberturaTotal(cobertura);
  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabecalho), gtk_image_new_from_icon_name("applications-science-symbolic", GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  GtkWidget* titulos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = rotuloDosTestes(t("Testes do projeto"), "testes-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "bancada-titulo");
  std::string linha = std::to_string(arquivos.size()) + " " + t("arquivos de teste") + " · " +
                      std::to_string(mapa.comandos.size()) + " " + t("comandos detectados");
  if (total) linha += std::string(" · ") + t("Cobertura") + " " + umaCasa(*total) + "%";
  gtk_box_pack_start(GTK_BOX(titulos), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(titulos), rotuloDosTestes(linha, "testes-resumo", true), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabecalho), titulos, TRUE, TRUE, 0);
  std::optional<ResumoTestes> resumo;
  if (execucao) {
    resumo = LeitorResultadoTestes::analisar(execucao->saida, execucao->codigoSaida);
    GtkWidget* chip = rotuloDosTestes(resumo->sucesso ? t("Verificado") : t("Última execução"), "testes-ultima");
    gtk_widget_set_tooltip_text(chip, execucao->id.c_str());
    gtk_box_pack_end(GTK_BOX(cabecalho), chip, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(raiz), cabecalho, FALSE, FALSE, 0);
  if (resumo && (resumo->passaram > 0 || resumo->falharam > 0))
    gtk_box_pack_start(GTK_BOX(raiz),
                       rotuloDosTestes(std::to_string(resumo->passaram) + " " + t("passaram") + " · " +
                                           std::to_string(resumo->falharam) + " " + t("falharam") + " · " + t("execução") +
                                           " " + execucao->id,
                                       "testes-placar"),
                       FALSE, FALSE, 0);
  if (!mapa.comandos.empty()) {
    GtkWidget* comandos = gtk_flow_box_new();
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(comandos), GTK_SELECTION_NONE);
    for (std::size_t i = 0; i < mapa.comandos.size(); ++i) {
      const std::string comando = mapa.comandos[i];
      GtkWidget* b = gtk::botaoDeLinha(("testes-comando-" + std::to_string(i)).c_str(), "media-playback-start-symbolic",
                                       comando);
      gtk::aoClicar(b, [this, p, comando, fechar] {
        fechar();
        escopo.disparar(rodarTesteProjeto(p, comando), "rodar os testes do projeto");
      });
      gtk_container_add(GTK_CONTAINER(comandos), b);
    }
    gtk_box_pack_start(GTK_BOX(raiz), comandos, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_vexpand(rolagem, TRUE);
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_container_add(GTK_CONTAINER(rolagem), lista);
  if (total && !cobertura.empty()) {
    GtkWidget* secao = gtk_expander_new((std::string(t("Cobertura")) + " " + umaCasa(*total) + "%").c_str());
    gtk_widget_set_name(secao, "testes-cobertura");
    GtkWidget* itens = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    for (std::size_t i = 0; i < cobertura.size() && i < 80; ++i) {
      GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      gtk_widget_set_name(l, ("cobertura-" + std::to_string(i)).c_str());
      gtk_box_pack_start(GTK_BOX(l), rotuloDosTestes(cobertura[i].arquivo, "cobertura-arquivo"), TRUE, TRUE, 0);
      gtk_box_pack_end(GTK_BOX(l), rotuloDosTestes(umaCasa(cobertura[i].percentual()) + "%", "cobertura-percentual"),
                       FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(itens), l, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(secao), itens);
    gtk_box_pack_start(GTK_BOX(lista), secao, FALSE, FALSE, 0);
  }
  if (arquivos.empty()) {
    GtkWidget* vazio = gtk_label_new(t("Nenhum teste detectado."));
    gtk_widget_set_name(vazio, "testes-vazio");
    gtk_widget_set_vexpand(vazio, TRUE);
    gtk_box_pack_start(GTK_BOX(lista), vazio, TRUE, TRUE, 0);
  }
  for (std::size_t i = 0; i < arquivos.size(); ++i) {
    const ArquivoIndexado& a = *arquivos[i];
    GtkWidget* b = gtk::botaoDeLinha(("teste-arquivo-" + std::to_string(i)).c_str(), "checkbox-checked-symbolic",
                                     a.caminho + "  ·  " + a.linguagem);
    ItemArquivo item{.nome = std::filesystem::path(a.caminho).filename().string(),
                     .caminho = (std::filesystem::path(p.caminho) / a.caminho).string(),
                     .pasta = false,
                     .tamanho = a.tamanho};
    gtk::aoClicar(b, [this, item, fechar] {
      fechar();
      abrirItem(item);
    });
    gtk_box_pack_start(GTK_BOX(lista), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(raiz), rolagem, TRUE, TRUE, 0);
  gtk_widget_show_all(raiz);
  return raiz;
}

GtkWidget* PainelDoProjeto::painelDoDiff(const DiffProfissional& diff, std::function<void()> fechar) {
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(raiz, "diff-do-arquivo");
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 12);
  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabecalho), gtk_image_new_from_icon_name("view-dual-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  GtkWidget* titulos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = rotuloDosTestes(t("Alterações não salvas"), "diff-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "bancada-titulo");
  gtk_box_pack_start(GTK_BOX(titulos), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(titulos),
                     rotuloDosTestes("+" + std::to_string(diff.adicionadas) + "  \u2212" + std::to_string(diff.removidas),
                                     "diff-contagem", true),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabecalho), titulos, TRUE, TRUE, 0);
  GtkWidget* fecharBotao = gtk::botaoDeIcone("window-close-symbolic", "diff-fechar", t("Fechar"));
  gtk_button_set_relief(GTK_BUTTON(fecharBotao), GTK_RELIEF_NONE);
  gtk::aoClicar(fecharBotao, fechar);
  gtk_box_pack_end(GTK_BOX(cabecalho), fecharBotao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), cabecalho, FALSE, FALSE, 0);
  if (diff.hunks.empty()) {
    GtkWidget* vazio = gtk_label_new(t("Nenhuma alteração."));
    gtk_widget_set_name(vazio, "diff-vazio");
    gtk_widget_set_vexpand(vazio, TRUE);
    gtk_box_pack_start(GTK_BOX(raiz), vazio, TRUE, TRUE, 0);
    gtk_widget_show_all(raiz);
    return raiz;
  }
  // One text view with a tag per kind: thousands of rows stay one widget.
  GtkWidget* vista = gtk_text_view_new();
  gtk_widget_set_name(vista, "diff-linhas");
  gtk_text_view_set_editable(GTK_TEXT_VIEW(vista), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(vista), TRUE);
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(vista));
  GdkRGBA erro{0.75, 0.11, 0.16, 1};
  gtk_style_context_lookup_color(gtk_widget_get_style_context(raiz), "error_color", &erro);
  const GdkRGBA verde{0x1F / 255.0, 0x9D / 255.0, 0x55 / 255.0, 1};
  GdkRGBA fundoVerde = verde, fundoErro = erro;
  fundoVerde.alpha = fundoErro.alpha = 0.08;
  gtk_text_buffer_create_tag(b, "adicionada", "foreground-rgba", &verde, "paragraph-background-rgba", &fundoVerde, nullptr);
  gtk_text_buffer_create_tag(b, "removida", "foreground-rgba", &erro, "paragraph-background-rgba", &fundoErro, nullptr);
  gtk_text_buffer_create_tag(b, "contexto", "foreground", "gray", nullptr);
  GtkTextIter fim;
  bool primeira = true;
  for (const auto& h : diff.hunks)
    for (const auto& l : h.linhas) {
      const char* tag = l.tipo == TipoLinhaDoDiff::adicionada || l.tipo == TipoLinhaDoDiff::movidaPara ? "adicionada"
                        : l.tipo == TipoLinhaDoDiff::contexto                                         ? "contexto"
                                                                                                      : "removida";
      gtk_text_buffer_get_end_iter(b, &fim);
      const std::string linha = (primeira ? "" : "\n") + area_trabalho::linhaDoPainelDiff(l);
      primeira = false;
      gtk_text_buffer_insert_with_tags_by_name(b, &fim, linha.c_str(), -1, tag, nullptr);
    }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_vexpand(rolagem, TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), vista);
  gtk_box_pack_start(GTK_BOX(raiz), rolagem, TRUE, TRUE, 0);
  gtk_widget_show_all(raiz);
  return raiz;
}

const char* iconeDoProblema(SeveridadeProblema s) {
  switch (s) {
  case SeveridadeProblema::erro: return "dialog-error-symbolic";
  case SeveridadeProblema::aviso: return "dialog-warning-symbolic";
  case SeveridadeProblema::informacao: return "dialog-information-symbolic";
  }
  return "";
}

GtkWidget* PainelDoProjeto::painelDeProblemas(std::vector<ProblemaCodigo> todos,
                                              std::function<void(ProblemaCodigo)> escolher) {
  struct Filtro {
    std::vector<ProblemaCodigo> todos;
    std::function<void(ProblemaCodigo)> escolher;
    std::optional<SeveridadeProblema> severidade;
    GtkWidget* lista = nullptr;
    std::vector<std::pair<GtkWidget*, std::optional<SeveridadeProblema>>> chips;
    void desenhar() {
      for (auto& [chip, s] : chips) {
        GtkStyleContext* c = gtk_widget_get_style_context(chip);
        if (s == severidade) gtk_style_context_add_class(c, "suggested-action");
        else gtk_style_context_remove_class(c, "suggested-action");
      }
      gtk::esvaziar(lista);
      const auto mostrados = area_trabalho::problemasFiltrados(todos, severidade);
      if (mostrados.empty()) {
        GtkWidget* vazio = gtk_label_new(t("Nenhum problema encontrado."));
        gtk_widget_set_name(vazio, "problemas-vazio");
        gtk_widget_set_vexpand(vazio, TRUE);
        gtk_box_pack_start(GTK_BOX(lista), vazio, TRUE, TRUE, 0);
      }
      for (std::size_t i = 0; i < mostrados.size(); ++i) {
        const ProblemaCodigo& pr = mostrados[i];
        std::string sub = std::filesystem::path(pr.caminho).filename().string() + " · " + t("Linha") + " " +
                          std::to_string(pr.linha) + ", " + base::minusculas(t("Coluna")) + " " + std::to_string(pr.coluna);
        if (!pr.codigo.empty()) sub += " · " + pr.codigo;
        GtkWidget* linha = gtk_button_new();
        gtk_widget_set_name(linha, ("problema-" + std::to_string(i)).c_str());
        gtk_button_set_relief(GTK_BUTTON(linha), GTK_RELIEF_NONE);
        GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
        GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
        GtkWidget* titulo = gtk_label_new(pr.mensagem.c_str());
        gtk_label_set_xalign(GTK_LABEL(titulo), 0);
        gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
        GtkWidget* subtitulo = gtk_label_new(sub.c_str());
        gtk_label_set_xalign(GTK_LABEL(subtitulo), 0);
        gtk_style_context_add_class(gtk_widget_get_style_context(subtitulo), "dim-label");
        gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(textos), subtitulo, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(caixa), gtk_image_new_from_icon_name(iconeDoProblema(pr.severidade), GTK_ICON_SIZE_MENU),
                           FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(linha), caixa);
        // Choosing closes the panel and destroys this button: after this click.
        gtk::aoClicar(linha, [esc = escolher, pr] {
          auto* adiado = new std::pair<std::function<void(ProblemaCodigo)>, ProblemaCodigo>(esc, pr);
          g_idle_add(
              +[](gpointer d) -> gboolean {
                std::unique_ptr<std::pair<std::function<void(ProblemaCodigo)>, ProblemaCodigo>> a(
                    static_cast<std::pair<std::function<void(ProblemaCodigo)>, ProblemaCodigo>*>(d));
                a->first(a->second);
                return G_SOURCE_REMOVE;
              },
              adiado);
        });
        gtk_box_pack_start(GTK_BOX(lista), linha, FALSE, FALSE, 0);
      }
      gtk_widget_show_all(lista);
    }
  };
  auto* f = new Filtro{.todos = std::move(todos), .escolher = std::move(escolher)};
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(raiz, "problemas");
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 12);
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-problemas", f, [](gpointer d) { delete static_cast<Filtro*>(d); });
  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabecalho), gtk_image_new_from_icon_name("dialog-warning-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  GtkWidget* titulo = gtk_label_new(t("Problemas"));
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "bancada-titulo");
  gtk_box_pack_start(GTK_BOX(cabecalho), titulo, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(cabecalho), gtk_label_new(std::to_string(f->todos.size()).c_str()), FALSE, FALSE, 0);
  GtkWidget* chips = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  auto quantos = [f](std::optional<SeveridadeProblema> s) {
    return std::to_string(area_trabalho::problemasFiltrados(f->todos, s).size());
  };
  const std::pair<const char*, std::optional<SeveridadeProblema>> kinds[] = {
      {"Todos", std::nullopt},
      {"Erros", SeveridadeProblema::erro},
      {"Avisos", SeveridadeProblema::aviso},
      {"Informações", SeveridadeProblema::informacao}};
  const char* nomes[] = {"problemas-todos", "problemas-erros", "problemas-avisos", "problemas-informacoes"};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto s = kinds[i].second;
    GtkWidget* chip = gtk_button_new_with_label((std::string(t(kinds[i].first)) + " " + quantos(s)).c_str());
    gtk_widget_set_name(chip, nomes[i]);
    gtk::aoClicar(chip, [f, s] {
      f->severidade = s;
      f->desenhar();
    });
    f->chips.emplace_back(chip, s);
    gtk_box_pack_start(GTK_BOX(chips), chip, FALSE, FALSE, 0);
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_vexpand(rolagem, TRUE);
  f->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(f->lista, "problemas-lista");
  gtk_container_add(GTK_CONTAINER(rolagem), f->lista);
  gtk_box_pack_start(GTK_BOX(raiz), cabecalho, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), chips, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), rolagem, TRUE, TRUE, 0);
  f->desenhar();
  gtk_widget_show_all(raiz);
  return raiz;
}

GtkWidget* botaoDaBarra(const char* icone, const char* nome, const char* dica) {
  GtkWidget* b = gtk::botaoDeIcone(icone, nome, dica);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  return b;
}

GtkWidget* montarSemProjeto(PainelDoProjeto* p) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(caixa, "projeto-sem-projeto");
  gtk_widget_set_valign(caixa, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(caixa, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_start(caixa, 24);
  gtk_widget_set_margin_end(caixa, 24);
  GtkWidget* icone = gtk_image_new_from_icon_name("folder-saved-search-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 48);
  GtkWidget* texto = gtk_label_new(
      t("Abra um projeto para trabalhar nele: os arquivos aparecem aqui e o terminal já começa dentro da pasta."));
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_justify(GTK_LABEL(texto), GTK_JUSTIFY_CENTER);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 40);
  GtkWidget* local = gtk::botaoDeLinha("projeto-pasta-local", "folder-symbolic", t("Pasta deste computador"));
  gtk_style_context_add_class(gtk_widget_get_style_context(local), "suggested-action");
  GtkWidget* remota = gtk::botaoDeLinha("projeto-pasta-remota", "network-server-symbolic", t("Pasta num servidor"));
  gtk::aoClicar(local, [p] {
    p->escopo.disparar(
        [](PainelDoProjeto* p) -> base::Tarefa<void> {
          VivoDoPainel vivo{p};
          auto abrir = abrirNovoProjetoLocal(p->raiz);
          if (!co_await std::move(abrir) || !vivo.naTela()) co_return;
          auto guardar = p->guardarProjetoNaConversa();
          co_await std::move(guardar);
          if (vivo.naTela()) p->mudou();
        }(p),
        "abrir uma pasta deste computador");
  });
  gtk::aoClicar(remota, [p] {
    p->escopo.disparar(
        [](PainelDoProjeto* p) -> base::Tarefa<void> {
          VivoDoPainel vivo{p};
          auto abrir = abrirNovaConexaoSsh(p->raiz, true);
          if (!co_await std::move(abrir) || !vivo.naTela()) co_return;
          auto guardar = p->guardarProjetoNaConversa();
          co_await std::move(guardar);
          if (!vivo.naTela()) co_return;
          p->soltarLigacoes();
          p->identidadeAtual.clear();
          p->mudou();
        }(p),
        "abrir uma pasta num servidor");
  });
  for (GtkWidget* w : {icone, texto, local, remota}) gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* montarBarra(PainelDoProjeto* p) {
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(barra, "projeto-barra");
  gtk_style_context_add_class(gtk_widget_get_style_context(barra), "projeto-barra");
  p->iconeDoProjeto = gtk_image_new();
  p->rotulo = gtk_label_new("");
  gtk_widget_set_name(p->rotulo, "projeto-rotulo");
  gtk_label_set_ellipsize(GTK_LABEL(p->rotulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(p->rotulo), 0);
  p->giro = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(p->giro));
  gtk_widget_set_no_show_all(p->giro, TRUE);
  p->criar = botaoDaBarra("list-add-symbolic", "projeto-criar", t("Criar na raiz do projeto"));
  gtk::aoClicar(p->criar, [p] {
    p->escopo.disparar(
        [](PainelDoProjeto* p) -> base::Tarefa<void> {
          VivoDoPainel vivo{p};
          std::vector<largura::ItemNoPonteiro<bool>> itens{{"document-new-symbolic", false, t("Novo arquivo"), false},
                                                            {"folder-new-symbolic", false, t("Nova pasta"), true}};
          GtkAllocation a;
          gtk_widget_get_allocation(p->criar, &a);
          int x = a.width / 2, y = a.height;
          gtk_widget_translate_coordinates(p->criar, gtk_widget_get_toplevel(p->criar), a.width / 2, a.height, &x, &y);
          const largura::Ponto ponto{double(x), double(y)};
          auto menu = largura::menuNoPonteiro<bool>(p->criar, ponto, std::move(itens));
          auto escolha = co_await std::move(menu);
          if (!escolha || !vivo.naTela()) co_return;
          auto proj = p->projeto();
          if (!proj) co_return;
          auto c = p->criarItem(proj->caminho, *escolha);
          co_await std::move(c);
        }(p),
        "criar na raiz do projeto");
  });
  p->testes = botaoDaBarra("applications-science-symbolic", "projeto-testes", t("Testes do projeto"));
  gtk_widget_set_no_show_all(p->testes, TRUE);
  gtk::aoClicar(p->testes, [p] { p->escopo.disparar(p->abrirTestesProjeto(), "abrir os testes do projeto"); });
  p->buscaRapida = botaoDaBarra("edit-find-symbolic", "projeto-busca-rapida", t("Abrir rapidamente"));
  gtk_widget_set_no_show_all(p->buscaRapida, TRUE);
  gtk::aoClicar(p->buscaRapida, [p] { p->escopo.disparar(p->abrirBuscaRapida(), "abrir rapidamente"); });
  p->execucoes = botaoDaBarra("media-playback-start-symbolic", "projeto-execucoes", t("Executar e depurar"));
  gtk_widget_set_no_show_all(p->execucoes, TRUE);
  gtk::aoClicar(p->execucoes, [p] { p->escopo.disparar(p->abrirExecucoesProjeto(), "abrir as execuções do projeto"); });
  GtkWidget* recarregar = botaoDaBarra("view-refresh-symbolic", "projeto-recarregar", t("Recarregar"));
  gtk::aoClicar(recarregar, [p] { p->escopo.disparar(p->recarregarRaiz(), "recarregar o projeto"); });
  GtkWidget* fechar = botaoDaBarra("window-close-symbolic", "projeto-fechar", t("Fechar projeto"));
  gtk::aoClicar(fechar, [p] { p->escopo.disparar(p->fecharProjeto(), "fechar o projeto"); });
  gtk_box_pack_start(GTK_BOX(barra), p->iconeDoProjeto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), p->rotulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(barra), p->giro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), p->criar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), p->buscaRapida, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), p->testes, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), p->execucoes, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), recarregar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), fechar, FALSE, FALSE, 0);
  return barra;
}

void dadosDaSeta(GtkTreeViewColumn*, GtkCellRenderer* r, GtkTreeModel* m, GtkTreeIter* it, gpointer) {
  gint profundidade = 0;
  gtk_tree_model_get(m, it, cProfundidade, &profundidade, -1);
  g_object_set(r, "xpad", 4 + profundidade * 14, nullptr);
}

base::Tarefa<void> soltarJaEntregue() { co_return; }

bool ofereceLinhaDoProjeto(GdkDragContext* ctx) {
  const GdkAtom alvo = gdk_atom_intern_static_string(kAlvoDaLinhaDoProjeto);
  for (GList* l = gdk_drag_context_list_targets(ctx); l; l = l->next)
    if (GDK_POINTER_TO_ATOM(l->data) == alvo) return true;
  return false;
}

// The row under a drop point, or none over the empty area.
std::optional<ItemArquivo> itemSobOPonto(PainelDoProjeto* p, int x, int y) {
  GtkTreePath* c = nullptr;
  if (!gtk_tree_view_get_dest_row_at_pos(GTK_TREE_VIEW(p->arvore), x, y, &c, nullptr)) return std::nullopt;
  auto item = p->itemDaLinha(c);
  gtk_tree_path_free(c);
  return item;
}

// Under the pointer while a row is dragged: its symbol and name on a card
// at most 260 pixels wide.
GtkWidget* cartaoDoArrasto(const ItemArquivo& item) {
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(cartao, "cartao-do-arrasto");
  gtk_style_context_add_class(gtk_widget_get_style_context(cartao), "cartao-do-arrasto");
  gtk_box_pack_start(GTK_BOX(cartao), gtk_image_new_from_icon_name(item.pasta ? "folder-symbolic" : "text-x-generic-symbolic",
                                                                   GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  GtkWidget* nome = gtk_label_new(item.nome.c_str());
  gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(nome), 28);
  gtk_box_pack_start(GTK_BOX(cartao), nome, FALSE, FALSE, 0);
  gtk_widget_set_size_request(cartao, -1, 30);
  gtk_widget_show_all(cartao);
  return cartao;
}

// While a row is dragged it stays in place, dimmed; the folder that would
// take it is tinted, with a bar at its left edge (drawn over the tree).
void dadosDoArrastoNaArvore(GtkTreeViewColumn*, GtkCellRenderer* r, GtkTreeModel* m, GtkTreeIter* it, gpointer d) {
  auto* p = static_cast<PainelDoProjeto*>(d);
  const bool algum = p->arrastado || !p->pastaSobOArrasto.empty();
  bool origem = false, alvo = false;
  if (algum) {
    gchar* c = nullptr;
    gtk_tree_model_get(m, it, cCaminho, &c, -1);
    const std::string caminho = c ? c : "";
    g_free(c);
    origem = p->arrastado && p->arrastado->caminho == caminho;
    alvo = !p->pastaSobOArrasto.empty() && p->pastaSobOArrasto == caminho;
  }
  g_object_set(r, "sensitive", !origem, nullptr);
  if (GTK_IS_CELL_RENDERER_TEXT(r)) {
    GdkRGBA apagado{0, 0, 0, 0.36};
    if (origem) {
      GtkStyleContext* e = gtk_widget_get_style_context(p->arvore);
      gtk_style_context_get_color(e, gtk_style_context_get_state(e), &apagado);
      apagado.alpha = 0.36;
    }
    g_object_set(r, "foreground-rgba", &apagado, "foreground-set", origem, nullptr);
  }
  GdkRGBA tinta{0, 0, 0, 0};
  if (alvo) {
    if (!gtk_style_context_lookup_color(gtk_widget_get_style_context(p->arvore), "theme_selected_bg_color", &tinta))
      gdk_rgba_parse(&tinta, "#3584e4");
    tinta.alpha = 0.14;
  }
  g_object_set(r, "cell-background-rgba", &tinta, "cell-background-set", alvo, nullptr);
}

// The path of the row showing `caminho`, among the rows in view.
GtkTreePath* linhaVisivelDoArrasto(PainelDoProjeto* p, const std::string& caminho) {
  GtkTreePath *inicio = nullptr, *fim = nullptr;
  if (!gtk_tree_view_get_visible_range(GTK_TREE_VIEW(p->arvore), &inicio, &fim)) return nullptr;
  GtkTreePath* achada = nullptr;
  GtkTreeIter it;
  GtkTreeModel* m = gtk_tree_view_get_model(GTK_TREE_VIEW(p->arvore));
  GtkTreePath* c = gtk_tree_path_copy(inicio);
  while (!achada && gtk_tree_model_get_iter(m, &it, c)) {
    gchar* texto = nullptr;
    gtk_tree_model_get(m, &it, cCaminho, &texto, -1);
    if (texto && caminho == texto) achada = gtk_tree_path_copy(c);
    g_free(texto);
    if (gtk_tree_path_compare(c, fim) >= 0) break;
    gtk_tree_path_next(c);
  }
  gtk_tree_path_free(c);
  gtk_tree_path_free(inicio);
  gtk_tree_path_free(fim);
  return achada;
}

gboolean desenharBarraDoArrasto(GtkWidget* w, cairo_t* cr, gpointer d) {
  auto* p = static_cast<PainelDoProjeto*>(d);
  if (p->pastaSobOArrasto.empty()) return FALSE;
  GtkTreePath* linha = linhaVisivelDoArrasto(p, p->pastaSobOArrasto);
  if (!linha) return FALSE;
  GdkRectangle area;
  gtk_tree_view_get_background_area(GTK_TREE_VIEW(w), linha, p->colunaDaArvore, &area);
  gtk_tree_path_free(linha);
  int x = 0, y = 0;
  gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(w), 0, area.y, &x, &y);
  GdkRGBA cor;
  if (!gtk_style_context_lookup_color(gtk_widget_get_style_context(w), "theme_selected_bg_color", &cor))
    gdk_rgba_parse(&cor, "#3584e4");
  gdk_cairo_set_source_rgba(cr, &cor);
  cairo_rectangle(cr, 0, y, 3, area.height);
  cairo_fill(cr);
  return FALSE;
}

void mudarPastaSobOArrasto(PainelDoProjeto* p, std::string pasta) {
  if (pasta == p->pastaSobOArrasto) return;
  p->pastaSobOArrasto = std::move(pasta);
  gtk_widget_queue_draw(p->arvore);
}

// The tree's own row drags move rows inside the model; here a drop moves the
// file instead, so the tree view's handlers are skipped for rows.
void ligarArrastoNaArvore(PainelDoProjeto* p) {
  static const GtkTargetEntry alvo{const_cast<gchar*>(kAlvoDaLinhaDoProjeto), GTK_TARGET_SAME_WIDGET, 0};
  gtk_tree_view_enable_model_drag_dest(GTK_TREE_VIEW(p->arvore), &alvo, 1, GDK_ACTION_MOVE);
  g_signal_connect_after(p->arvore, "drag-begin", G_CALLBACK(+[](GtkWidget* w, GdkDragContext* ctx, gpointer d) {
                           auto* p = static_cast<PainelDoProjeto*>(d);
                           GtkTreePath* c = nullptr;
                           gtk_tree_view_get_cursor(GTK_TREE_VIEW(w), &c, nullptr);
                           p->arrastado = c ? p->itemDaLinha(c) : std::nullopt;
                           if (c) gtk_tree_path_free(c);
                           if (p->arrastado) gtk_drag_set_icon_widget(ctx, cartaoDoArrasto(*p->arrastado), 12, 12);
                           gtk_widget_queue_draw(w);
                         }),
                         p);
  g_signal_connect(p->arvore, "drag-end", G_CALLBACK(+[](GtkWidget* w, GdkDragContext*, gpointer d) {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     p->arrastado.reset();
                     p->pastaSobOArrasto.clear();
                     gtk_widget_queue_draw(w);
                   }),
                   p);
  g_signal_connect(p->arvore, "drag-leave", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, guint, gpointer d) {
                     mudarPastaSobOArrasto(static_cast<PainelDoProjeto*>(d), "");
                   }),
                   p);
  g_signal_connect_after(p->arvore, "draw", G_CALLBACK(desenharBarraDoArrasto), p);
  g_signal_connect(p->arvore, "drag-motion",
                   G_CALLBACK(+[](GtkWidget* w, GdkDragContext* ctx, gint x, gint y, guint tempo, gpointer d) -> gboolean {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     if (!ofereceLinhaDoProjeto(ctx)) return FALSE;
                     g_signal_stop_emission_by_name(w, "drag-motion");
                     const auto sobre = itemSobOPonto(p, x, y);
                     const auto pasta = sobre && sobre->pasta ? sobre : std::nullopt;
                     const bool aceita = p->arrastado && p->aceitaSoltarEm(*p->arrastado, pasta);
                     // The folder's own tint and edge instead of the tree's drop line.
                     mudarPastaSobOArrasto(p, aceita && pasta ? pasta->caminho : "");
                     gdk_drag_status(ctx, aceita ? GDK_ACTION_MOVE : GdkDragAction(0), tempo);
                     return TRUE;
                   }),
                   p);
  g_signal_connect(p->arvore, "drag-drop",
                   G_CALLBACK(+[](GtkWidget* w, GdkDragContext* ctx, gint x, gint y, guint tempo, gpointer d) -> gboolean {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     if (!ofereceLinhaDoProjeto(ctx)) return FALSE;
                     g_signal_stop_emission_by_name(w, "drag-drop");
                     mudarPastaSobOArrasto(p, "");
                     const bool feito = p->arrastado && p->soltarLinha(*p->arrastado, itemSobOPonto(p, x, y));
                     gtk_drag_finish(ctx, feito, FALSE, tempo);
                     return TRUE;
                   }),
                   p);
  g_signal_connect(p->arvore, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget* w, GdkDragContext*, gint, gint, GtkSelectionData* dados, guint, guint, gpointer) {
                     // Rows never reorder the model.
                     if (gtk_selection_data_get_target(dados) == gdk_atom_intern_static_string(kAlvoDaLinhaDoProjeto))
                       g_signal_stop_emission_by_name(w, "drag-data-received");
                   }),
                   nullptr);
}

GtkWidget* montarExplorador(PainelDoProjeto* p) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "explorador");
  p->filtro = gtk_search_entry_new();
  gtk_widget_set_name(p->filtro, "filtro-arquivos-projeto");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->filtro), t("Filtrar arquivos"));
  gtk_widget_set_margin_start(p->filtro, 6);
  gtk_widget_set_margin_end(p->filtro, 6);
  gtk_widget_set_margin_top(p->filtro, 6);
  g_signal_connect(p->filtro, "changed", G_CALLBACK(+[](GtkEditable*, gpointer d) {
                     static_cast<PainelDoProjeto*>(d)->reconstruir();
                   }),
                   p);
  p->linhaDoProjeto = gtk_label_new("");
  gtk_widget_set_name(p->linhaDoProjeto, "explorador-projeto");
  gtk_label_set_xalign(GTK_LABEL(p->linhaDoProjeto), 0);
  gtk_label_set_ellipsize(GTK_LABEL(p->linhaDoProjeto), PANGO_ELLIPSIZE_END);
  gtk_widget_set_margin_start(p->linhaDoProjeto, 10);
  gtk_widget_set_margin_top(p->linhaDoProjeto, 6);
  gtk_widget_set_margin_bottom(p->linhaDoProjeto, 4);
  gtk_style_context_add_class(gtk_widget_get_style_context(p->linhaDoProjeto), "dim-label");

  p->modelo = novoModeloDoExplorador({});
  p->arvore = gtk_tree_view_new_with_model(p->modelo);
  g_object_unref(p->modelo);
  gtk_widget_set_name(p->arvore, "arvore-do-projeto");
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(p->arvore), FALSE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(p->arvore), FALSE);
  GtkTreeViewColumn* coluna = gtk_tree_view_column_new();
  gtk_tree_view_column_set_sizing(coluna, GTK_TREE_VIEW_COLUMN_FIXED);
  // The 2-pixel edge in the colour of the task's change to the file.
  GtkCellRenderer* borda = gtk_cell_renderer_text_new();
  g_object_set(borda, "width", 2, "xpad", 0, nullptr);
  gtk_tree_view_column_pack_start(coluna, borda, FALSE);
  gtk_tree_view_column_add_attribute(coluna, borda, "cell-background", cCorDaMudanca);
  GtkCellRenderer* seta = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(coluna, seta, FALSE);
  gtk_tree_view_column_add_attribute(coluna, seta, "icon-name", cSeta);
  gtk_tree_view_column_set_cell_data_func(coluna, seta, dadosDaSeta, nullptr, nullptr);
  g_object_set(seta, "width", 16, nullptr);
  GtkCellRenderer* icone = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(coluna, icone, FALSE);
  gtk_tree_view_column_add_attribute(coluna, icone, "icon-name", cIcone);
  gtk_tree_view_column_set_cell_data_func(coluna, icone, dadosDoArrastoNaArvore, p, nullptr);
  GtkCellRenderer* texto = gtk_cell_renderer_text_new();
  g_object_set(texto, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  gtk_tree_view_column_pack_start(coluna, texto, TRUE);
  gtk_tree_view_column_add_attribute(coluna, texto, "text", cNome);
  gtk_tree_view_column_set_cell_data_func(coluna, texto, dadosDoArrastoNaArvore, p, nullptr);
  p->rendererDoNome = texto;
  p->colunaDaArvore = coluna;
  g_signal_connect(texto, "edited", G_CALLBACK(+[](GtkCellRendererText*, gchar* linha, gchar* novo, gpointer d) {
                     static_cast<PainelDoProjeto*>(d)->nomeEditado(linha, novo ? novo : "");
                   }),
                   p);
  g_signal_connect(texto, "editing-started", G_CALLBACK(+[](GtkCellRenderer*, GtkCellEditable* campo, gchar*, gpointer d) {
                     gtk_widget_set_name(GTK_WIDGET(campo), "nome-inline-campo");
                     static_cast<PainelDoProjeto*>(d)->renomeando = true;
                   }),
                   p);
  g_signal_connect(texto, "editing-canceled", G_CALLBACK(+[](GtkCellRenderer* r, gpointer d) {
                     g_object_set(r, "editable", FALSE, nullptr);
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     p->renomeando = false;
                     // What changed while the field was open shows now.
                     p->reconstruir();
                   }),
                   p);
  GtkCellRenderer* letra = gtk_cell_renderer_text_new();
  g_object_set(letra, "weight", PANGO_WEIGHT_BOLD, "scale", 0.8, "xpad", 6, nullptr);
  gtk_tree_view_column_pack_start(coluna, letra, FALSE);
  gtk_tree_view_column_add_attribute(coluna, letra, "text", cMudanca);
  gtk_tree_view_column_add_attribute(coluna, letra, "foreground", cCorDaMudanca);
  gtk_tree_view_append_column(GTK_TREE_VIEW(p->arvore), coluna);
  // Only the rows in view are measured and drawn, however long the listing.
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(p->arvore), TRUE);
  g_signal_connect(p->arvore, "row-activated", G_CALLBACK(+[](GtkTreeView*, GtkTreePath* c, GtkTreeViewColumn*, gpointer d) {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     if (auto item = p->itemDaLinha(c)) p->abrirItem(*item);
                   }),
                   p);
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(p->arvore)), "changed",
                   G_CALLBACK(+[](GtkTreeSelection* s, gpointer d) {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     if (p->arvoreMudando) return;
                     GtkTreeModel* m = nullptr;
                     GtkTreeIter it;
                     if (!gtk_tree_selection_get_selected(s, &m, &it)) return;
                     gchar* c = nullptr;
                     gtk_tree_model_get(m, &it, cCaminho, &c, -1);
                     p->selecionado = c ? c : "";
                     g_free(c);
                   }),
                   p);
  g_signal_connect(p->arvore, "button-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventButton* e, gpointer d) -> gboolean {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     if (e->type != GDK_BUTTON_PRESS) return FALSE;
                     GtkTreePath* c = nullptr;
                     if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(w), int(e->x), int(e->y), &c, nullptr, nullptr, nullptr))
                       return FALSE;
                     auto item = p->itemDaLinha(c);
                     GtkTreeIter it;
                     gint profundidade = 0;
                     if (gtk_tree_model_get_iter(GTK_TREE_MODEL(p->modelo), &it, c))
                       gtk_tree_model_get(GTK_TREE_MODEL(p->modelo), &it, cProfundidade, &profundidade, -1);
                     gtk_tree_path_free(c);
                     if (!item) return FALSE;
                     if (e->button == GDK_BUTTON_SECONDARY) {
                       p->selecionado = item->caminho;
                       // The menu is placed in the window's coordinates, not the rows'.
                       p->escopo.disparar(p->menuDoItem(*item, pontoDaLinhaNoTopo(w, e)), "menu do item do projeto");
                       return TRUE;
                     }
                     // The chevron zone expands or collapses without opening.
                     if (e->button == GDK_BUTTON_PRIMARY && item->pasta && e->x < 4 + profundidade * 14 + 24) {
                       p->selecionado = item->caminho;
                       p->escopo.disparar(p->alternarPasta(*item), "abrir uma pasta");
                       return TRUE;
                     }
                     return FALSE;
                   }),
                   p);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), p->arvore);
  ligarArrastoNaArvore(p);
  // Files from the desktop land in the project's root.
  GtkWidget* zona = SoltarArquivosDesktop(CamposDaSoltura{
      .child = rolagem,
      // The copy runs in the panel's own scope, which ends with the panel.
      .aoSoltar = [p](std::vector<ArquivoDeEntrada> arquivos) {
        if (auto proj = p->projeto())
          p->escopo.disparar(p->receberArquivosDoSistema(std::move(arquivos), *proj), "copiar arquivos soltos no projeto");
        return soltarJaEntregue();
      },
      .habilitado = [p] { return p->naTela() && p->projeto().has_value() && p->podeEditar(); },
      .aoErro = {},
      .alvosInternos = {p->arvore},
  });

  p->vazioDaArvore = gtk_label_new("");
  gtk_widget_set_name(p->vazioDaArvore, "explorador-vazio");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->vazioDaArvore), "dim-label");
  GtkWidget* erro = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(erro, "explorador-erro");
  gtk_widget_set_valign(erro, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_start(erro, 16);
  gtk_widget_set_margin_end(erro, 16);
  p->erroIcone = gtk_image_new();
  p->erroTitulo = gtk_label_new("");
  gtk_widget_set_name(p->erroTitulo, "explorador-erro-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->erroTitulo), "bancada-titulo");
  p->erroTexto = gtk_label_new("");
  gtk_widget_set_name(p->erroTexto, "explorador-erro-texto");
  gtk_label_set_line_wrap(GTK_LABEL(p->erroTexto), TRUE);
  gtk_label_set_justify(GTK_LABEL(p->erroTexto), GTK_JUSTIFY_CENTER);
  GtkWidget* denovo = gtk_button_new_with_label(t("Tentar de novo"));
  gtk_widget_set_name(denovo, "explorador-tentar-de-novo");
  gtk_widget_set_halign(denovo, GTK_ALIGN_CENTER);
  gtk::aoClicar(denovo, [p] { p->escopo.disparar(p->recarregarRaiz(), "recarregar o projeto"); });
  for (GtkWidget* w : {p->erroIcone, p->erroTitulo, p->erroTexto, denovo}) gtk_box_pack_start(GTK_BOX(erro), w, FALSE, FALSE, 0);

  p->arvorePilha = gtk_stack_new();
  gtk_stack_add_named(GTK_STACK(p->arvorePilha), zona, "lista");
  gtk_stack_add_named(GTK_STACK(p->arvorePilha), p->vazioDaArvore, "vazia");
  gtk_stack_add_named(GTK_STACK(p->arvorePilha), erro, "erro");

  gtk_box_pack_start(GTK_BOX(caixa), p->filtro, FALSE, FALSE, 0);
  // What the conversation's latest task changed; the expander keeps its own
  // open state across the panel's rebuilds.
  p->mudancasSecao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->mudancasSecao, "mudancas-da-missao");
  gtk_widget_set_no_show_all(p->mudancasSecao, TRUE);
  GtkWidget* expansor = gtk_expander_new(nullptr);
  gtk_widget_set_name(expansor, "mudancas-da-missao-expansor");
  gtk_expander_set_expanded(GTK_EXPANDER(expansor), TRUE);
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(cabeca), gtk_image_new_from_icon_name("view-dual-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), gtk_label_new(t("Mudanças desta tarefa")), FALSE, FALSE, 0);
  p->mudancasContagem = gtk_label_new("");
  gtk_widget_set_name(p->mudancasContagem, "mudancas-da-missao-contagem");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->mudancasContagem), "dim-label");
  gtk_box_pack_end(GTK_BOX(cabeca), p->mudancasContagem, FALSE, FALSE, 0);
  gtk_widget_set_hexpand(cabeca, TRUE);
  gtk_expander_set_label_widget(GTK_EXPANDER(expansor), cabeca);
  p->mudancasLista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->mudancasLista, "mudancas-da-missao-lista");
  gtk_container_add(GTK_CONTAINER(expansor), p->mudancasLista);
  gtk_widget_set_margin_start(expansor, 6);
  gtk_widget_set_margin_end(expansor, 6);
  gtk_widget_set_margin_top(expansor, 6);
  gtk_box_pack_start(GTK_BOX(p->mudancasSecao), expansor, FALSE, FALSE, 0);
  GtkWidget* divisor = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_box_pack_start(GTK_BOX(p->mudancasSecao), divisor, FALSE, FALSE, 4);
  gtk_widget_show_all(expansor);
  gtk_widget_show(divisor);
  gtk_box_pack_start(GTK_BOX(caixa), p->mudancasSecao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->linhaDoProjeto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->arvorePilha, TRUE, TRUE, 0);
  return caixa;
}

GtkWidget* montarEditor(PainelDoProjeto* p) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "editor-de-codigo");
  p->breadcrumb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(p->breadcrumb, "editor-breadcrumb");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->breadcrumb), "editor-breadcrumb");
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_style_context_add_class(gtk_widget_get_style_context(barra), "editor-barra");
  p->editorNome = gtk_label_new("");
  gtk_widget_set_name(p->editorNome, "editor-nome");
  gtk_label_set_ellipsize(GTK_LABEL(p->editorNome), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_xalign(GTK_LABEL(p->editorNome), 0);
  p->editorMarca = gtk_label_new("●");
  gtk_widget_set_name(p->editorMarca, "editor-alterado");
  gtk_widget_set_tooltip_text(p->editorMarca, t("Alterações não salvas"));
  gtk_widget_set_no_show_all(p->editorMarca, TRUE);
  p->salvar = botaoDaBarra("document-save-symbolic", "editor-salvar", t("Salvar"));
  gtk::aoClicar(p->salvar, [p] { p->escopo.disparar(p->salvarArquivo(), "salvar o arquivo"); });
  p->botaoProblemas = gtk_button_new_with_label("");
  gtk_widget_set_name(p->botaoProblemas, "editor-problemas");
  gtk_button_set_relief(GTK_BUTTON(p->botaoProblemas), GTK_RELIEF_NONE);
  gtk_button_set_always_show_image(GTK_BUTTON(p->botaoProblemas), TRUE);
  gtk_widget_set_no_show_all(p->botaoProblemas, TRUE);
  gtk::aoClicar(p->botaoProblemas, [p] { p->escopo.disparar(p->analisarProblemas(), "analisar os problemas"); });
  GtkWidget* fechar = botaoDaBarra("window-close-symbolic", "editor-fechar", t("Fechar arquivo"));
  gtk::aoClicar(fechar, [p] { p->escopo.disparar(p->fecharEditor(), "fechar o arquivo"); });
  gtk_box_pack_start(GTK_BOX(barra), p->editorNome, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), p->editorMarca, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(barra), fechar, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(barra), p->salvar, FALSE, FALSE, 0);
  p->botaoMinimapa = botaoDaBarra("view-continuous-symbolic", "editor-minimapa", t("Minimapa"));
  gtk::aoClicar(p->botaoMinimapa, [p] { p->alternarMinimapa(); });
  gtk_box_pack_end(GTK_BOX(barra), p->botaoMinimapa, FALSE, FALSE, 0);
  p->comparar = botaoDaBarra("view-dual-symbolic", "editor-comparar", t("Comparar alterações"));
  gtk::aoClicar(p->comparar, [p] { p->mostrarDiffDoEditor(); });
  gtk_box_pack_end(GTK_BOX(barra), p->comparar, FALSE, FALSE, 0);
  // A page is tested from what the editor holds, saved or not.
  p->testarPagina = previa_page::botaoTestarArquivo(
      [p](GtkWidget* b) { p->escopo.disparar(p->testarArquivo(b), "testar a página"); });
  gtk_widget_set_no_show_all(p->testarPagina, TRUE);
  gtk_box_pack_end(GTK_BOX(barra), p->testarPagina, FALSE, FALSE, 0);
  p->buscaAlternar = botaoDaBarra("edit-find-symbolic", "editor-alternar-busca", t("Buscar no arquivo"));
  gtk::aoClicar(p->buscaAlternar, [p] { p->alternarBusca(); });
  gtk_box_pack_end(GTK_BOX(barra), p->buscaAlternar, FALSE, FALSE, 0);
  p->abrirEmIdeBotao = gtk::botaoDeLinha("editor-abrir-em", "text-x-script-symbolic", t("Abrir em"));
  gtk_widget_set_no_show_all(p->abrirEmIdeBotao, TRUE);
  gtk::aoClicar(p->abrirEmIdeBotao, [p] {
    if (auto proj = p->projeto()) p->escopo.disparar(p->abrirEmIde(*proj, p->abrirEmIdeBotao, std::nullopt), "abrir em outro editor");
  });
  // The bar of web files' previews is its own widget, packed into this place
  // with the open file; it stays empty for other files.
  p->lugarDaBarraPrevia = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(p->lugarDaBarraPrevia, "editor-lugar-da-previa");
  // The editor keeps its own name, save and test controls; the compact bar
  // adds the file's icon and type badge.
  p->barraPrevia = previa_page::BarraEditorPrevia({.soOQueFalta = true});
  gtk_box_pack_start(GTK_BOX(p->lugarDaBarraPrevia), p->barraPrevia, TRUE, TRUE, 0);

  p->buscaBarra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(p->buscaBarra, "editor-busca");
  gtk_widget_set_margin_start(p->buscaBarra, 8);
  gtk_widget_set_margin_end(p->buscaBarra, 8);
  gtk_widget_set_margin_top(p->buscaBarra, 4);
  gtk_widget_set_margin_bottom(p->buscaBarra, 4);
  p->buscaCampo = gtk_search_entry_new();
  gtk_widget_set_name(p->buscaCampo, "busca-no-editor");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->buscaCampo), t("Buscar no arquivo"));
  // A new text starts over from its first match.
  g_signal_connect(p->buscaCampo, "changed", G_CALLBACK(+[](GtkEditable*, gpointer d) {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     if (!p->buscaAberta) return;
                     p->ocorrenciaAtual = -1;
                     p->buscarNoEditor(1);
                   }),
                   p);
  g_signal_connect(p->buscaCampo, "activate", G_CALLBACK(+[](GtkEntry*, gpointer d) {
                     static_cast<PainelDoProjeto*>(d)->buscarNoEditor(1);
                   }),
                   p);
  p->buscaContador = gtk_label_new("0/0");
  gtk_widget_set_name(p->buscaContador, "editor-busca-contador");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->buscaContador), "dim-label");
  p->buscaAnterior = botaoDaBarra("go-up-symbolic", "editor-busca-anterior", t("Anterior"));
  gtk::aoClicar(p->buscaAnterior, [p] { p->buscarNoEditor(-1); });
  p->buscaProxima = botaoDaBarra("go-down-symbolic", "editor-busca-proxima", t("Próxima"));
  gtk::aoClicar(p->buscaProxima, [p] { p->buscarNoEditor(1); });
  gtk_box_pack_start(GTK_BOX(p->buscaBarra), p->buscaCampo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(p->buscaBarra), p->buscaContador, FALSE, FALSE, 4);
  gtk_box_pack_start(GTK_BOX(p->buscaBarra), p->buscaAnterior, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->buscaBarra), p->buscaProxima, FALSE, FALSE, 0);
  gtk_widget_show_all(p->buscaBarra);
  gtk_widget_set_no_show_all(p->buscaBarra, TRUE);
  gtk_widget_hide(p->buscaBarra);
  p->editorErro = gtk_label_new("");
  gtk_widget_set_name(p->editorErro, "editor-erro");
  gtk_label_set_line_wrap(GTK_LABEL(p->editorErro), TRUE);
  gtk_label_set_xalign(GTK_LABEL(p->editorErro), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(p->editorErro), "projeto-faixa-erro");
  gtk_widget_set_no_show_all(p->editorErro, TRUE);
  p->editorLugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* topoDoEditor = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(topoDoEditor), p->breadcrumb, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(topoDoEditor), p->abrirEmIdeBotao, FALSE, FALSE, 6);
  gtk_box_pack_start(GTK_BOX(caixa), topoDoEditor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->lugarDaBarraPrevia, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->buscaBarra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->editorErro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->editorLugar, TRUE, TRUE, 0);

  // The status bar: editable or not, the problems chip (local projects) and
  // where the caret stands.
  GtkWidget* status = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(status, "editor-status");
  gtk_style_context_add_class(gtk_widget_get_style_context(status), "editor-status");
  gtk_widget_set_size_request(status, -1, 29);
  p->statusModoIcone = gtk_image_new_from_icon_name("document-edit-symbolic", GTK_ICON_SIZE_MENU);
  p->statusModo = gtk_label_new("");
  gtk_widget_set_name(p->statusModo, "editor-status-modo");
  p->statusPosicao = gtk_label_new("");
  gtk_widget_set_name(p->statusPosicao, "editor-status-posicao");
  gtk_label_set_ellipsize(GTK_LABEL(p->statusPosicao), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(p->statusPosicao), TRUE);
  gtk_label_set_xalign(GTK_LABEL(p->statusPosicao), 1);
  gtk_style_context_add_class(gtk_widget_get_style_context(p->statusPosicao), "dim-label");
  gtk_box_pack_start(GTK_BOX(status), p->statusModoIcone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(status), p->statusModo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(status), p->botaoProblemas, FALSE, FALSE, 4);
  gtk_box_pack_start(GTK_BOX(status), p->statusPosicao, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), status, FALSE, FALSE, 0);
  return caixa;
}

} // namespace

bool soltarNoExplorador(GtkWidget* painel, const std::string& caminho, const std::string& pastaDestino) {
  auto* p = painel ? static_cast<PainelDoProjeto*>(g_object_get_data(G_OBJECT(painel), "zerezi-projeto-painel")) : nullptr;
  if (!p || !p->naTela()) return false;
  const auto item = p->itemDoCaminho(caminho);
  if (!item) return false;
  std::optional<ItemArquivo> sobre;
  if (!pastaDestino.empty()) {
    sobre = p->itemDoCaminho(pastaDestino);
    if (!sobre) return false;
  }
  return p->soltarLinha(*item, sobre);
}

bool pairarNoExplorador(GtkWidget* painel, const std::string& caminho, const std::string& sobre) {
  auto* p = painel ? static_cast<PainelDoProjeto*>(g_object_get_data(G_OBJECT(painel), "zerezi-projeto-painel")) : nullptr;
  if (!p || !p->naTela()) return false;
  p->arrastado = caminho.empty() ? std::nullopt : p->itemDoCaminho(caminho);
  auto pasta = sobre.empty() ? std::nullopt : p->itemDoCaminho(sobre);
  if (pasta && !pasta->pasta) pasta.reset();
  const bool aceita = p->arrastado && pasta && p->aceitaSoltarEm(*p->arrastado, pasta);
  mudarPastaSobOArrasto(p, aceita ? pasta->caminho : "");
  gtk_widget_queue_draw(p->arvore);
  return aceita;
}

GtkWidget* ProjetoPainel(AppState& estado, CamposDoProjetoPainel campos) {
  instalarEstiloDoProjetoPainel();
  campos.conversaId = base::aparar(campos.conversaId);
  auto* p = new PainelDoProjeto{.estado = estado, .campos = std::move(campos)};
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "projeto-painel");
  p->pilha = gtk_stack_new();
  gtk_stack_add_named(GTK_STACK(p->pilha), montarSemProjeto(p), "sem-projeto");

  GtkWidget* com = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(com), montarBarra(p), FALSE, FALSE, 0);
  p->faixaNegada = gtk_label_new(t("Arquivos bloqueado. Libere em Ajustes → Permissões."));
  gtk_widget_set_name(p->faixaNegada, "projeto-arquivos-bloqueado");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->faixaNegada), "projeto-faixa-erro");
  gtk_widget_set_no_show_all(p->faixaNegada, TRUE);
  gtk_box_pack_start(GTK_BOX(com), p->faixaNegada, FALSE, FALSE, 0);
  p->progresso = gtk_progress_bar_new();
  gtk_widget_set_name(p->progresso, "projeto-carregando");
  gtk_widget_set_size_request(p->progresso, -1, 2);
  gtk_widget_set_no_show_all(p->progresso, TRUE);
  gtk_box_pack_start(GTK_BOX(com), p->progresso, FALSE, FALSE, 0);
  p->corpo = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_name(p->corpo, "projeto-corpo");
  p->exploradorCaixa = montarExplorador(p);
  p->editorCaixa = montarEditor(p);
  gtk_paned_pack1(GTK_PANED(p->corpo), p->exploradorCaixa, FALSE, FALSE);
  gtk_paned_pack2(GTK_PANED(p->corpo), p->editorCaixa, TRUE, FALSE);
  gtk_box_pack_start(GTK_BOX(com), p->corpo, TRUE, TRUE, 0);
  gtk_stack_add_named(GTK_STACK(p->pilha), com, "com-projeto");
  gtk_box_pack_start(GTK_BOX(p->raiz), p->pilha, TRUE, TRUE, 0);
  gtk_widget_show_all(p->pilha);
  // Which of the two shows is the layout's choice, not a parent's show_all.
  gtk_widget_set_no_show_all(p->editorCaixa, TRUE);
  gtk_widget_set_no_show_all(p->exploradorCaixa, TRUE);

  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-projeto-painel", p, [](gpointer d) {
    auto* p = static_cast<PainelDoProjeto*>(d);
    p->parar();
    delete p;
  });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<PainelDoProjeto*>(d)->parar(); }), p);
  g_signal_connect(p->corpo, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer d) {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     if (a->width == p->larguraDoCorpo) return;
                     p->larguraDoCorpo = a->width;
                     p->dispor();
                   }),
                   p);
  // A drag of the divider beside the editor resizes the explorer.
  g_signal_connect(p->corpo, "notify::position", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer d) {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     if (p->arvoreMudando || !p->arquivoAberto || p->larguraDoCorpo < kLarguraParaExploradorAoLado) return;
                     const double agora = gtk_paned_get_position(GTK_PANED(p->corpo));
                     const double antes = AreaTrabalho::instance().larguraExplorador();
                     if (std::abs(agora - antes) >= 1) AreaTrabalho::instance().redimensionarExplorador(agora - antes);
                   }),
                   p);

  if (p->campos.conversaId.empty()) {
    if (!p->isolado()) p->ouvinteProjetos = Projetos::instance().adicionarOuvinte([p] { p->mudou(); });
  } else {
    p->ouvinteEstado = nucleo(estado).adicionarOuvinte([p] { p->mudou(); });
    p->ouvinteProjetos = Projetos::instance().adicionarOuvinte([p] { p->mudou(); });
  }
  p->ouvirTerminal();
  p->assinaturaDiagnosticos = DiagnosticosLsp::instance().assinar(
      [p](const std::string& caminho, const std::vector<ProblemaCodigo>& lista) { p->diagnosticosChegaram(caminho, lista); });
  p->identidadeAtual = identidadeDoPainel(p->projeto());
  p->reconstruir();
  if (!p->identidadeAtual.empty()) p->escopo.disparar(p->recarregarRaiz(), "listar o projeto");
  return p->raiz;
}

} // namespace zerezi
