#pragma once
// What the files of the project panel share: the state of one panel (owned by
// its root widget, freed with it) and the parts each file builds. Each file
// holds one part of the panel: see the comment above each group.
#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/area_trabalho/arvore_do_explorador.hpp"
#include "core/area_trabalho/editor_do_projeto.hpp"
#include "core/area_trabalho/paineis_da_bancada.hpp"
#include "core/inteligencia/observacao_ide.hpp"
#include "core/inteligencia/problemas_de_codigo.hpp"
#include "core/projetos/arquivos_do_projeto.hpp"
#include "ui/menus/largura.hpp"
#include "ui/projeto_painel/area_de_codigo.hpp"
#include "ui/projeto_painel/projeto_painel.hpp"

namespace zerezi {

class ClienteDePasta;
class ClienteSftp;
class Terminal;
struct ArquivoDeEntrada;
struct CoberturaArquivo;
struct ConfiguracaoExecucaoProjeto;
struct DiffProfissional;
struct MapaDoProjeto;
struct Tarefa;

namespace projeto_painel {

constexpr int kLarguraParaExploradorAoLado = 720;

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
  std::shared_ptr<ClienteDePasta> rede; // a closed folder leaves a client that refuses, never a freed one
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
  GtkWidget* memoriaIndicador = nullptr;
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
  bool isolado() const { return campos.projeto.has_value() || !campos.conversaId.empty(); }
  bool alterado() const { return arquivoAberto && area.buffer && textoAtual != textoSalvo; }

  // projeto_painel.cpp: which project, following the state, layout
  std::optional<Projeto> projeto() const;
  bool podeEditar() const;
  bool negado() const;
  void mudou();
  void ouvirTerminal();
  void pararTerminal();
  void terminalMudou();
  base::Tarefa<void> navegarParaPasta(std::string pasta, bool fecharEditorAntes);
  base::Tarefa<void> fecharProjeto();
  base::Tarefa<void> guardarProjetoNaConversa();
  void reconstruir();
  void dispor();
  void diagnosticosChegaram(const std::string& caminho, const std::vector<ProblemaCodigo>& lista);
  void parar();

  // explorador_listagens.cpp: connections, listings, the tree's rows
  Terminal* terminalDoServidor(const Projeto& p) const;
  base::Tarefa<Ligacoes> ligacoes(Projeto p);
  void soltarLigacoes(bool conexaoViva = true);
  base::Tarefa<std::vector<ItemArquivo>> listar(std::string pasta, Projeto p);
  base::Tarefa<void> recarregarRaiz();
  base::Tarefa<void> alternarPasta(ItemArquivo item);
  base::Tarefa<void> recarregarPasta(std::string pasta);
  base::Tarefa<void> adiantarFilhos(std::vector<ItemArquivo> lista);
  std::optional<ItemArquivo> itemDoCaminho(const std::string& caminho) const;
  void abrirItem(const ItemArquivo& item);
  std::optional<ItemArquivo> itemDaLinha(GtkTreePath* caminho) const;
  std::string filtroAtual() const;
  void preencherArvore(const Projeto& p);

  // explorador.cpp: the task's changes above the tree
  std::vector<MudancaObservada> mudancasDaMissao() const;
  void abrirMudancaDaMissao(const MudancaObservada& m);
  std::string corDaMudanca(TipoMudancaObservada tipo) const;
  GtkWidget* emblemaDaMudanca(TipoMudancaObservada tipo) const;
  void preencherMudancas(const std::vector<MudancaObservada>& mudancas);

  // explorador_acoes.cpp: item actions
  base::Tarefa<void> mutacao(std::function<base::Tarefa<void>()> f);
  base::Tarefa<void> criarItem(std::string pai, bool pasta);
  void renomearItem(const ItemArquivo& item);
  void nomeEditado(const std::string& linha, const std::string& texto);
  base::Tarefa<void> confirmarRenomeacao(ItemArquivo item, std::string nome);
  base::Tarefa<void> excluirItem(ItemArquivo item);
  base::Tarefa<std::pair<std::string, bool>> arquivoLocal(ItemArquivo item, Projeto p);
  base::Tarefa<void> visualizar(ItemArquivo item);
  base::Tarefa<void> baixar(ItemArquivo item);
  base::Tarefa<void> menuDoItem(ItemArquivo item, largura::Ponto ponto);

  // explorador_arrasto.cpp: moving by dragging, and files from the desktop
  bool aceitaSoltarEm(const ItemArquivo& arrastadoAgora, const std::optional<ItemArquivo>& pasta) const;
  base::Tarefa<void> moverPara(ItemArquivo item, std::string pastaDestino);
  base::Tarefa<void> receberArquivosDoSistema(std::vector<ArquivoDeEntrada> arquivos, Projeto p);
  bool soltarLinha(const ItemArquivo& item, const std::optional<ItemArquivo>& sobre);
  void ligarArrasto();

  // editor.cpp: the editor: find, remembered scroll offsets, minimap, open and save
  base::Tarefa<bool> podeFecharEditor();
  void fecharBusca();
  void alternarBusca();
  std::vector<std::size_t> ocorrenciasDaBusca() const;
  void buscarNoEditor(int direcao);
  void preencherBusca();
  std::string chaveDaPosicao(const std::string& caminho) const;
  void guardarPosicaoDoEditor();
  void restaurarPosicaoDoEditor(const std::string& caminho);
  static gboolean desenharMinimapa(GtkWidget* w, cairo_t* cr, gpointer d);
  void alternarMinimapa();
  void preencherMinimapa();
  void limparEditor();
  base::Tarefa<void> abrirArquivo(ItemArquivo item);
  void marcarAlteracao();
  void preencherPosicao();
  base::Tarefa<void> salvarArquivo();
  void irParaPosicao(int linha, int coluna);
  base::Tarefa<void> fecharEditor();
  void preencherEditor(const Projeto& p);

  // diff_do_editor.cpp: the editor's diff
  void mostrarDiffDoEditor();
  static GtkWidget* painelDoDiff(const DiffProfissional& diff, std::function<void()> fechar);

  // problemas.cpp: the editor's problems
  base::Tarefa<void> analisarProblemas();
  static GtkWidget* painelDeProblemas(std::vector<ProblemaCodigo> todos, std::function<void(ProblemaCodigo)> escolher);
  void preencherChipDeProblemas();

  // testes.cpp: tests and running a file
  std::optional<zerezi::Tarefa> ultimaExecucao(const Projeto& p) const;
  std::vector<CoberturaArquivo> coberturaDe(const Projeto& p, const std::optional<zerezi::Tarefa>& execucao) const;
  base::Tarefa<void> abrirTestesProjeto();
  base::Tarefa<void> rodarTesteProjeto(Projeto p, std::string comando);
  base::Tarefa<void> executarItem(ItemArquivo item, bool teste);
  GtkWidget* painelDeTestes(const Projeto& p, const MapaDoProjeto& mapa, const std::optional<zerezi::Tarefa>& execucao,
                            const std::vector<CoberturaArquivo>& cobertura, std::function<void()> fechar);

  // barra.cpp: run configurations, quick open, other editors
  base::Tarefa<void> abrirExecucoesProjeto();
  base::Tarefa<void> rodarConfiguracaoProjeto(Projeto p, ConfiguracaoExecucaoProjeto c, bool depurar);
  base::Tarefa<void> abrirBuscaRapida();
  bool podeAbrirEmIde(const std::optional<Projeto>& p) const;
  void abrirPastaNoSistema(const Projeto& p);
  base::Tarefa<void> abrirEmIde(Projeto p, GtkWidget* ancora, std::optional<ItemArquivo> arquivo);

  // previa_do_arquivo.cpp: previews of web files
  base::Tarefa<void> abrirPreviaDoArquivo(ItemArquivo item, bool noNavegador);
  base::Tarefa<void> testarArquivo(GtkWidget* botao);
};

// projeto_painel.cpp
std::string semPrefixoDeErro(std::string s);
// The identity of the project shown: a change of it lists the tree again.
std::string identidadeDoPainel(const std::optional<Projeto>& p);
char separadorDoPainel(const Projeto& p);
// Another side panel takes this one's place, once the task asking is done.
void mostrarPainelDepois(Painel painel);

// The builders of the panel's parts, each in its part's file.
GtkWidget* montarSemProjeto(PainelDoProjeto* p); // barra.cpp
GtkWidget* montarBarra(PainelDoProjeto* p);      // barra.cpp
GtkWidget* montarExplorador(PainelDoProjeto* p); // explorador.cpp
GtkWidget* montarEditor(PainelDoProjeto* p);     // editor.cpp

// The toolbar's flat icon button, also on the editor's bar (barra.cpp).
GtkWidget* botaoDaBarra(const char* icone, const char* nome, const char* dica);
// A label of the tests' panel, also in the diff's (testes.cpp).
GtkWidget* rotuloDosTestes(const std::string& texto, const char* nome, bool apagado = false);

// explorador_arrasto.cpp: the tree's cells and handlers during a row's drag.
void dadosDoArrastoNaArvore(GtkTreeViewColumn*, GtkCellRenderer* r, GtkTreeModel* m, GtkTreeIter* it, gpointer d);
void ligarArrastoNaArvore(PainelDoProjeto* p);

} // namespace projeto_painel
} // namespace zerezi
