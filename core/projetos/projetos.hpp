#pragma once
// The project registry: known and recent projects and the current one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/projetos/arquivos_do_projeto.hpp"
#include "core/projetos/estado_pasta_projeto.hpp"
#include "core/projetos/formato_texto.hpp"
#include "data/preferencias/store_entregue.hpp"

namespace zerezi {

class Store;

enum class OndeMora { local, ssh, rede };

struct Projeto {
  std::string nome;
  std::string caminho;
  OndeMora onde = OndeMora::local;
  std::string host;
  std::string usuario;
  int porta = 22;
  std::string dono;
  std::string chave;   // private-key file path
  // The LAN folder's access token; kept in the secret store, never in the settings.
  std::string ficha;
  std::string apelido;
  std::optional<EstadoDaPasta> pastaEstado;

  // Raises nlohmann::json::type_error for a "porta" that is not a number.
  static Projeto fromJson(const nlohmann::json& mapa);
  nlohmann::json toJson() const;
  // The form the account's workspace keeps: no key file; the SSH vault
  // reference instead. The reader never fails: a bad "porta" gives 22.
  static Projeto fromSyncJson(const nlohmann::json& mapa);
  nlohmann::json toSyncJson() const;

  // Same place, same identity: the name and nickname take no part.
  std::string identidadeEstavel() const;
  std::string identidadeNoCatalogo() const;
  std::string referenciaCofreSsh() const { return "ssh-" + identidadeEstavel(); }
  bool remoto() const { return onde == OndeMora::ssh; }
  bool naRede() const { return onde == OndeMora::rede; }
  bool hospedadoNaNuvem() const { return onde == OndeMora::ssh && dono == "zerezi"; }
  std::string nomeVisivel() const;
  // "name — user@host" for SSH, the visible name otherwise.
  std::string rotulo() const;
  // Where it lives, as a source text for t(): "Nuvem", the owner, or "Este aparelho".
  std::string hostRotulo() const;
};

// A drive letter with a colon and a separator, or a network share.
bool caminhoPareceWindows(const std::string& caminho);
// True for an empty path or one that does not look like a Windows path.
bool caminhoCompativelComPlataforma(const std::string& caminho);

struct OpcoesDeResolucao {
  // Whether something exists at a path; only for the AI's paths.
  std::function<bool(const std::string&)> pastaExiste;
  bool porIA = false;
};

// One absolute path for `caminho` under `raiz`, slashes or backslashes, in the
// root's style. Textual: the result may lie outside `raiz`.
std::string resolverCaminhoDoProjeto(const std::string& caminho, const std::string& raiz,
                                     const OpcoesDeResolucao& opcoes = {});

struct OpcoesDeAcesso {
  bool porIA = false;
  Ligacoes ligacoes;
};

// Called with the file's state before it changes; a failure stops the write.
using AntesDeGravar = std::function<base::Tarefa<void>(bool existia, std::vector<std::uint8_t> bytes)>;

struct OpcoesDeTroca {
  std::optional<int> modoPosix;
  // The permission bits the old file must still have just before the swap.
  std::optional<int> modoPosixEsperado;
  std::function<void()> validarEscrita;
};

struct OpcoesDeGravarTexto {
  // Adapt to the file's line breaks and byte-order mark; follows porIA when unset.
  std::optional<bool> adaptarFormato;
  AntesDeGravar antesDeGravar;
  std::function<void(const std::string&)> aoPrepararTexto;
  std::optional<EstadoVisto> estadoEsperado;
  bool porIA = false;
  Ligacoes ligacoes;
};

struct OpcoesDeGravarBytes {
  AntesDeGravar antesDeGravar;
  std::optional<int> modoPosix;
  std::optional<int> modoPosixEsperado;
  bool porIA = false;
  Ligacoes ligacoes;
  std::function<void()> validar;
};

// A removal that passes only while the file still holds what the caller
// expects; `porIA` off, the write must be one the person authorised.
struct OpcoesDeRemover {
  std::optional<EstadoVisto> estadoEsperado;
  std::optional<int> modoPosixEsperado;
  std::function<void()> validar;
  bool porIA = false;
  Ligacoes ligacoes;
  // Called with the file's bytes before it goes; a failure keeps the file.
  AntesDeGravar antesDeRemover;
};

// Moving, trashing and creating items. The person's own actions need the
// files permission fully open; with `porIA` the AI's gate and the write
// approval come on top.
struct OpcoesDeEstrutura {
  bool porIA = false;
  Ligacoes ligacoes;
};

// A name search's paths (sorted, full) and, when it stopped early, why.
struct ResultadoDaBuscaPorNome {
  std::vector<std::string> achados;
  std::optional<std::string> aviso;
  std::string raiz;
};

// A local project from before owners were stamped, whose folder is known to
// be here, becomes this device's; anything else comes back unchanged.
Projeto carimbarDonoDeProjetoLocalLegado(const std::string& esteAparelho, bool pastaPresente, Projeto projeto);

class Projetos : public base::Ouvivel {
public:
  static Projetos& instance();

  // The store the registry keeps itself in, handed in by start-up; the lists
  // in memory start again empty. Read before, it throws.
  void usar(Store& store);
  void soltar() { store_.soltar(); }

  std::vector<Projeto> recentes;
  std::optional<Projeto> atual;
  // Every project ever remembered, by untrimmed name, in insertion order.
  std::vector<std::pair<std::string, Projeto>> conhecidos;

  static constexpr std::size_t kMaxRecentes = 12;
  static constexpr std::size_t kMaxConhecidos = 200;

  // Set by the application state at boot; called without waiting.
  std::function<void()> aoMudarEspaco;
  std::function<void(std::string)> aoAbrirProjeto;

  // This device's host name, the owner of its local projects.
  static const std::string& esteAparelho();
  // Raised by esquecerTudo: work begun before it drops its results.
  int geracao = 0;

  base::Tarefa<void> carregar();
  // Tests the folders of this device's local projects in the background; a
  // request while a pass runs shares it.
  base::Tarefa<void> conferirPastas();
  // Made on first use when unset.
  std::shared_ptr<ConferidorDePastas> conferidor;
  std::shared_ptr<RespostaCompartilhada<bool>> conferenciaEmCurso;
  base::Tarefa<void> fechar();
  std::optional<Projeto> porNome(const std::string& nome) const;
  std::vector<Projeto> comNome(const std::string& nome) const;
  std::string nomeDisponivel(const std::string& nome) const;
  // The name a new project takes: that of a known project at the same place
  // (the same folder, server or device), else its own or the next free one,
  // so that it never takes the record of another project of that name.
  std::string nomeParaNovo(const Projeto& projeto) const;
  std::optional<Projeto> porConexaoSsh(const std::string& host, const std::string& apelido, int porta,
                                       const std::string& usuario) const;
  bool referenciaSshAmbigua(const Projeto& projeto) const;
  std::optional<Projeto> porNomeUnico(const std::string& nome) const;
  // By stable identity (with or without "project:") or by name; none when two projects answer.
  std::optional<Projeto> porIdentidade(const std::string& identidade) const;
  bool daquiMesmo(const Projeto& projeto) const;
  // The legacy owner stamp, not stored.
  Projeto normalizarDonoLocalLegado(const Projeto& projeto) const;

  base::Tarefa<void> abrir(Projeto projeto);
  base::Tarefa<void> registrarSemAbrir(Projeto projeto);
  base::Tarefa<void> substituirRecentes(std::vector<Projeto> lista);
  base::Tarefa<void> esquecer(Projeto projeto);
  // The current project, the recent list and the known projects, stored empty.
  base::Tarefa<void> esquecerTudo();
  base::Tarefa<void> irPara(std::string nome);
  // Sets the nickname on every entry of the same place; fails with a text for the person.
  base::Tarefa<void> renomearConexao(Projeto projeto, std::string apelido);
  // Points a local project at the folder it moved to, while `aindaVale` says so.
  base::Tarefa<void> localizarPasta(Projeto projeto, std::string novoCaminho, std::function<bool()> aindaVale);

  // ---- paths ----
  // The project an operation applies to: the given one, else the current one.
  std::optional<Projeto> resolverProjeto(const std::optional<Projeto>& projeto) const;
  std::string resolver(const std::string& caminho, const std::optional<Projeto>& projeto, bool porIA = false) const;
  // The folder on this device where local work for the project starts.
  std::string pastaDeTrabalhoDe(const std::optional<Projeto>& projeto) const;
  std::string pastaDeTrabalho() const;

  // ---- reading ----
  base::Tarefa<std::vector<ItemArquivo>> listar(std::string caminho, std::optional<Projeto> projeto,
                                               OpcoesDeAcesso opcoes = {});
  // Text, cut at 400 KB, malformed UTF-8 replaced.
  base::Tarefa<std::string> ler(std::string caminho, std::optional<Projeto> projeto, OpcoesDeAcesso opcoes = {});
  base::Tarefa<std::vector<std::uint8_t>> lerBytes(std::string caminho, std::optional<Projeto> projeto,
                                                  OpcoesDeAcesso opcoes = {});
  base::Tarefa<bool> existe(std::string caminho, std::optional<Projeto> projeto, OpcoesDeAcesso opcoes = {});
  // These take a resolved path and pass no permission gate.
  base::Tarefa<bool> _existe(std::string caminho, Projeto projeto, Ligacoes ligacoes = {});
  base::Tarefa<EstadoVisto> _estadoAtual(std::string caminho, std::optional<Projeto> projeto, Ligacoes ligacoes = {},
                                         std::optional<std::size_t> maxBytes = std::nullopt);
  static void _ordenar(std::vector<ItemArquivo>& itens);

  // ---- safe replacement ----
  base::Tarefa<void> _gravarBytes(std::string caminho, std::vector<std::uint8_t> bytes,
                                  std::optional<EstadoVisto> esperado, std::optional<Projeto> projeto,
                                  Ligacoes ligacoes = {}, OpcoesDeTroca opcoes = {});
  // `novos` none is a removal.
  base::Tarefa<void> _aprovarMudanca(std::string caminho, EstadoVisto atual,
                                     std::optional<std::vector<std::uint8_t>> novos, bool porIA,
                                     std::optional<Projeto> projeto, Ligacoes ligacoes = {});
  base::Tarefa<void> _conferirEstadoEsperado(std::string caminho, EstadoVisto esperado,
                                             std::optional<Projeto> projeto, Ligacoes ligacoes = {});
  static void _conferirMesmoEstado(const EstadoVisto& esperado, const EstadoVisto& atual);
  base::Tarefa<void> _conferirQueChegou(std::string caminho, std::optional<Projeto> projeto, Ligacoes ligacoes = {});
  // Refuses the path when it or any existing ancestor is a symbolic link.
  // An SSH path needs the channel's answers: use conferirSemLinks for it.
  void conferirCaminhoSemLinks(const std::string& caminho, const std::optional<Projeto>& projeto,
                               const Ligacoes& ligacoes = {}, const std::function<void()>& validar = {}) const;
  // The same for every place; on an SSH host the walk stops at the project's
  // folder, which the person chose and may be reached through a link.
  base::Tarefa<void> conferirSemLinks(std::string caminho, std::optional<Projeto> projeto, Ligacoes ligacoes = {},
                                      std::function<void()> validar = {});
  static bool aliasSistemaVerificado() { return false; }

  // ---- writing ----
  base::Tarefa<void> gravar(std::string caminho, std::string conteudo, std::optional<Projeto> projeto,
                            OpcoesDeGravarTexto opcoes = {});
  base::Tarefa<void> gravarBytes(std::string caminho, std::vector<std::uint8_t> bytes, std::optional<Projeto> projeto,
                                 OpcoesDeGravarBytes opcoes = {});
  base::Tarefa<ResultadoDaEdicao> editar(std::string caminho, std::string antigo, std::string novo,
                                         AntesDeGravar antesDeGravar, std::optional<Projeto> projeto,
                                         Ligacoes ligacoes = {}, bool todas = false);
  using Transformacao = std::function<base::Tarefa<std::vector<std::uint8_t>>(std::vector<std::uint8_t>)>;
  base::Tarefa<std::vector<std::uint8_t>> editarBytes(std::string caminho, Transformacao transformacao,
                                                     AntesDeGravar antesDeGravar, std::optional<Projeto> projeto,
                                                     Ligacoes ligacoes = {});
  base::Tarefa<void> remover(std::string caminho, std::optional<Projeto> projeto, OpcoesDeRemover opcoes = {});
  // The line break of a new text file at that path.
  base::Tarefa<std::string> padraoParaArquivoNovo(std::string caminho, std::optional<Projeto> projeto,
                                                  Ligacoes ligacoes = {});
  // The line break and whether the project asks a byte-order mark of it.
  base::Tarefa<formato_texto::FormatoDeArquivoNovo>
  formatoParaArquivoNovo(std::string caminho, std::optional<Projeto> projeto, Ligacoes ligacoes = {});

  // ---- structure and name search ----
  // The trimmed name; fails on an empty name, "." or "..", a separator or a
  // control character.
  static std::string validarNome(const std::string& nome);
  std::string caminhoFilho(const std::string& pai, const std::string& nome, const std::optional<Projeto>& projeto) const;
  std::string pastaPai(const std::string& caminho, const std::optional<Projeto>& projeto) const;
  static std::string _normalizarNoProjeto(const std::string& caminho, const Projeto& projeto);
  static bool _mesmoCaminho(const std::string& a, const std::string& b, const Projeto& projeto);
  static bool _dentroDoProjeto(const std::string& caminho, const Projeto& projeto);
  // Outside the project fails; so does its root unless `raizPermitida`.
  static void _exigirCaminhoDoProjeto(const std::string& caminho, const Projeto& projeto, bool raizPermitida = true);
  void _exigirEscritaDaPessoa(const std::string& acao) const;
  // The folder with its missing parents, never through a link.
  base::Tarefa<void> _criarDiretorio(std::string caminho, Projeto projeto, Ligacoes ligacoes = {});
  // Refuses a folder into itself and a destination already taken.
  base::Tarefa<ItemArquivo> mover(ItemArquivo item, std::string destino, std::optional<Projeto> projeto,
                                  OpcoesDeEstrutura opcoes = {});
  base::Tarefa<ItemArquivo> renomear(ItemArquivo item, std::string novoNome, std::optional<Projeto> projeto,
                                     OpcoesDeEstrutura opcoes = {});
  // Into ".zerezi-trash" at the project's root; answers the item's new path.
  base::Tarefa<std::string> moverParaLixeira(ItemArquivo item, std::optional<Projeto> projeto,
                                             OpcoesDeEstrutura opcoes = {});
  // Fails when anything is already there.
  base::Tarefa<ItemArquivo> criarPasta(std::string pai, std::string nome, std::optional<Projeto> projeto,
                                       OpcoesDeEstrutura opcoes = {});
  base::Tarefa<ItemArquivo> criarArquivo(std::string pai, std::string nome, std::optional<Projeto> projeto,
                                         OpcoesDeEstrutura opcoes = {});
  // Files whose path below `pasta` (blank: the project's root) matches the
  // pattern; at most 200 paths, 2000 folders counted and 20 seconds.
  base::Tarefa<ResultadoDaBuscaPorNome> encontrar(std::string padrao, std::string pasta,
                                                  std::optional<Projeto> projeto, Ligacoes ligacoes = {});
  // "**/" any folders (none included), "**" anything, "*" and "?" within a
  // name, every other character literal; anchored and case-sensitive.
  static std::string _globParaRegex(const std::string& padrao);

  // The doors to permissions and to the excerpt finder; the entry point may
  // replace them.
  PortaoDeArquivos portao = PortaoDeArquivos::padrao();
  TrechoDeEdicao trecho = TrechoDeEdicao::padrao();

  // The settings the registry was handed at start-up.
  Store& store() const;

private:
  std::vector<const Projeto*> candidatos() const;
  void lembrar(const Projeto& projeto);
  void paraAFrente(const Projeto& projeto);
  base::Tarefa<void> marcarRegistro(std::string nome);
  base::Tarefa<void> gravar();
  base::Tarefa<void> guardarFichas();
  base::Tarefa<void> devolverFichas();
  // The gate every read operation passes; answers the resolved path and project.
  enum class Leitura { listarOuLer, bytesOuExiste };
  base::Tarefa<std::pair<std::string, std::optional<Projeto>>> portaoDeLeitura(std::string caminho,
                                                                               std::optional<Projeto> projeto,
                                                                               bool porIA, Leitura tipo);
  base::Tarefa<std::pair<std::string, std::optional<Projeto>>> aberturaDeEscrita(std::string caminho,
                                                                                 std::optional<Projeto> projeto,
                                                                                 bool porIA);
  // Refuses a path outside the folder of a local project.
  static void conferirConfinamento(const std::string& caminho, const std::optional<Projeto>& projeto);
  // Temporary sibling, checks, rename; the temporary never stays behind.
  base::Tarefa<void> gravarPorSftp(std::string caminho, std::vector<std::uint8_t> bytes,
                                   std::optional<EstadoVisto> esperado, Projeto projeto, Ligacoes ligacoes,
                                   OpcoesDeTroca opcoes, std::function<void()> conferir);
  base::Tarefa<void> validacaoAntesDaTroca(std::string caminho, std::optional<EstadoVisto> esperado,
                                           std::optional<Projeto> projeto, Ligacoes ligacoes,
                                           std::optional<int> modoEsperado, std::function<void()> conferir);

  base::Tarefa<void> passarPelasPastas(int geracaoNotada, std::string conta,
                                       std::shared_ptr<RespostaCompartilhada<bool>> pendente);

  StoreEntregue store_{"Projetos"};
  base::EscopoDeTarefas conferencias_;
};

} // namespace zerezi
