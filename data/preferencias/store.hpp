#pragma once
// The process's settings: plain preferences in the settings file, secrets in
// the keyring. Preference reads are synchronous from memory; a preference
// write changes memory before it returns and its task completes once the
// change is on disk. Operations on secrets run when their task is awaited.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/tarefa_longa.hpp"

namespace zerezi {

class ProviderProfile;
class StoreEntregue;

// Input refused before anything is stored.
class ErroDeFormato : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

enum class ModoDoTema { light, dark, system };

// A paired channel as callers see it.
struct Canal {
  std::int64_t expiraEm = 0;
  std::string id;
  std::string segredo;
  bool operator==(const Canal&) const = default;
};

struct RetratoDoCatalogoDeProjetos {
  std::string contaLocal;
  std::optional<std::string> projetosEm;
  std::optional<std::string> projetosApagados;
  bool operator==(const RetratoDoCatalogoDeProjetos&) const = default;
};

struct PreferenciasMemoriaProjeto {
  bool automatica = false;
  bool checkpoints = true;
};

// The local owner of a guest device ends with this; `conta_local` is formed so.
inline constexpr std::string_view kSufixoDeConvidado = "@aparelho.local";
inline bool donoConvidado(std::string_view dono) { return dono.ends_with(kSufixoDeConvidado); }

class Store {
public:
  // The process's store, created empty at first use with the keyring behind it.
  static Store& instance();

  // A store of its own, with the given secret store (the keyring when null).
  explicit Store(std::unique_ptr<CofreSeguro> cofre = nullptr);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // ---- life cycle and account ----
  // Opens the settings file of the application-support folder (or `caminho`)
  // and runs the migrations of older settings.
  base::Tarefa<void> init(std::optional<std::string> caminho = std::nullopt);
  bool pronto() const { return static_cast<bool>(armazem_); }
  std::int64_t geracao() const { return geracao_; }
  std::int64_t geracaoDaConta() const { return geracaoDaConta_; }
  const HardwareTarefaLonga& hardware() const { return hardware_; }
  // Completes when every write made so far is on disk.
  base::Tarefa<void> persistido();
  // The settings facility itself, for the features that keep keys of their own.
  ArmazemDePreferencias& preferencias();

  std::string contaLocal() const;
  base::Tarefa<void> setContaLocal(const std::string& conta);
  std::string chaveDoDonoDasTarefas();
  static std::string chaveDasTarefasDaConta(const std::string& conta);
  std::string donoDasPermissoes() const;
  std::string chaveDasPermissoes(const std::string& projeto) const;
  std::optional<std::string> lerPermissoesDoProjeto(const std::string& projeto) const;
  base::Tarefa<void> gravarPermissoesDoProjeto(const std::string& projeto, const std::string& texto);
  PreferenciasMemoriaProjeto preferenciasMemoriaProjeto(const std::string& projeto) const;
  base::Tarefa<void> setPreferenciaMemoriaProjeto(const std::string& projeto, const std::string& nome, bool valor);
  std::set<std::string> conversasArquivadas();
  base::Tarefa<void> definirConversaArquivada(const std::string& id, bool arquivada);
  std::set<std::string> mensagensFixadas(const std::string& sala);
  base::Tarefa<void> salvarMensagensFixadas(const std::string& sala, const std::vector<std::string>& ids);
  std::string filaPromptsSalva(const std::string& conversa);
  base::Tarefa<void> salvarFilaPrompts(const std::string& conversa, const std::string& texto);
  std::string historicoFilaPrompts();
  base::Tarefa<void> salvarHistoricoFilaPrompts(const std::string& texto);
  std::optional<std::string> lerDiarioConexoes(const std::string& conta) const;
  base::Tarefa<void> gravarDiarioConexoes(const std::string& conta, const std::string& texto);

  // ---- providers and web search ----
  // Empty when the stored list cannot be read in full.
  std::vector<ProviderProfile> loadProviders() const;
  base::Tarefa<void> saveProviders(const std::vector<ProviderProfile>& lista);
  std::optional<std::string> activeProviderId() const;
  base::Tarefa<void> setActiveProvider(const std::string& id);
  std::vector<nlohmann::json> loadSearchServers() const;
  base::Tarefa<void> saveSearchServers(const std::vector<nlohmann::json>& lista);
  std::optional<std::string> activeSearchServerId() const;
  base::Tarefa<void> setActiveSearchServer(const std::string& id);

  // ---- account, device and sync ----
  std::string idAparelho() const;
  base::Tarefa<void> setIdAparelho(const std::string& id);
  std::optional<nlohmann::json> retratoConta() const;
  base::Tarefa<void> setRetratoConta(const std::optional<nlohmann::json>& retrato);
  std::int64_t lastSync() const;
  base::Tarefa<void> setLastSync(std::int64_t quando);
  bool autoSync() const;
  base::Tarefa<void> setAutoSync(bool v);
  // Off until the person agrees: the SSH key and its passphrase would leave
  // this computer.
  bool chaveNaNuvem() const;
  base::Tarefa<void> setChaveNaNuvem(bool v);
  bool tempoReal() const;
  base::Tarefa<void> setTempoReal(bool v);
  bool faxinaDuplicadasFeita() const;
  base::Tarefa<void> setFaxinaDuplicadasFeita();
  std::map<std::string, std::int64_t> conversasApagadas() const;
  base::Tarefa<void> setConversasApagadas(const std::map<std::string, std::int64_t>& mapa);
  std::map<std::string, std::int64_t> conversasAusentesNoServidor() const;
  base::Tarefa<void> setConversasAusentesNoServidor(const std::map<std::string, std::int64_t>& mapa);
  bool contarUsoIaLocal() const;
  base::Tarefa<void> setContarUsoIaLocal(bool v);
  std::string mcpContaDona() const;
  base::Tarefa<void> setMcpContaDona(const std::string& conta);
  std::string pushToken() const;
  base::Tarefa<void> setPushRegistro();
  bool pushLigado(const std::string& tipo) const;

  // ---- defaults of new conversations ----
  std::optional<std::string> activeConversationId() const;
  base::Tarefa<void> setActiveConversation(const std::optional<std::string>& id);
  bool defaultZu() const;
  base::Tarefa<void> setDefaultZu(bool v);
  std::string defaultThinking() const;
  base::Tarefa<void> setDefaultThinking(const std::string& nivel);
  std::string defaultWebMode() const;
  base::Tarefa<void> setDefaultWebMode(const std::string& modo);
  bool defaultWeb() const;
  bool defaultVision() const;
  bool fallbackCodingAutomatico() const;
  base::Tarefa<void> setFallbackCodingAutomatico(bool v);
  base::Tarefa<void> setCasaJaOferecida();

  // ---- assistant, personality and memory ----
  std::string globalSystemPrompt() const;
  // The tone's name: amigavel, profissional, direta, fria or personalizada.
  std::string personalidade() const;
  base::Tarefa<void> setPersonalidade(const std::string& tom);
  std::string personalidadePersonalizada() const;
  base::Tarefa<void> setPersonalidadePersonalizada(const std::string& texto);
  static const std::string& personalidadePersonalizadaPadrao();
  bool titulosAutomaticos() const;
  base::Tarefa<void> setTitulosAutomaticos(bool v);
  bool autoCompact() const;
  std::int64_t compactLimit() const;
  bool memoriaAtiva() const;
  base::Tarefa<void> setMemoriaAtiva(bool v);
  std::int64_t memoriaCada() const;
  std::int64_t memoriaContador() const;
  base::Tarefa<void> setMemoriaContador(std::int64_t n);
  bool somAoTerminar() const;
  bool vibrarAoTerminar() const;
  bool protegerSegredosApis() const;
  base::Tarefa<void> setProtegerSegredosApis(bool v);
  bool aprovarAntesDeGravar() const;
  base::Tarefa<void> setAprovarAntesDeGravar(bool v);
  bool isolamentoGit() const;
  base::Tarefa<void> setIsolamentoGit(bool v);
  bool metricasCoding() const;
  base::Tarefa<void> setMetricasCoding(bool v);
  std::optional<std::string> eventosMetricasCoding() const;
  base::Tarefa<void> setEventosMetricasCoding(const std::string& texto);
  base::Tarefa<void> limparEventosMetricasCoding();
  bool metricasCodingSincronizadas() const;
  base::Tarefa<void> setMetricasCodingSincronizadas(bool v);
  bool compartilharMetricasCodigo() const;
  base::Tarefa<void> setCompartilharMetricasCodigo(bool v);
  std::optional<std::string> perfisAgente() const;
  base::Tarefa<void> setPerfisAgente(const std::string& texto);
  std::optional<std::string> chavesConhecidas() const;
  base::Tarefa<void> setChavesConhecidas(const std::string& texto);
  // The shared chats' saved links and sets: one JSON text per key, the keys
  // starting "chat_compartilhado_" (anything else reads none and is refused).
  std::optional<std::string> textoDoChatCompartilhado(const std::string& chave) const;
  base::Tarefa<void> setTextoDoChatCompartilhado(const std::string& chave, const std::string& texto);
  std::string cofreObsidian() const;
  base::Tarefa<void> setCofreObsidian(const std::string& pasta);
  std::optional<std::string> projetos() const;
  base::Tarefa<void> setProjetos(const std::string& texto);

  // ---- chat, window and notices ----
  ModoDoTema themeMode() const;
  base::Tarefa<void> setThemeMode(ModoDoTema modo);
  double fontScale() const;
  base::Tarefa<void> setFontScale(double escala);
  std::string idioma() const;
  base::Tarefa<void> setIdioma(const std::string& codigo);
  std::optional<std::string> janela() const;
  base::Tarefa<void> setJanela(const std::string& geometria);
  bool pulaBoasVindas() const;
  base::Tarefa<void> setPulaBoasVindas();
  bool sendOnEnter() const;
  base::Tarefa<void> setSendOnEnter(bool v);
  bool showReasoning() const;
  base::Tarefa<void> setShowReasoning(bool v);
  bool acompanharResposta() const;
  base::Tarefa<void> setAcompanharResposta(bool v);
  bool recolherFerramentasConcluidas() const;
  base::Tarefa<void> setRecolherFerramentasConcluidas(bool v);
  bool mostrarCartoesDeFontes() const;
  base::Tarefa<void> setMostrarCartoesDeFontes(bool v);
  std::string tamanhoDosCartoesDeFontes() const;
  base::Tarefa<void> setTamanhoDosCartoesDeFontes(const std::string& v);
  std::string estiloDosLinksDaConversa() const;
  base::Tarefa<void> setEstiloDosLinksDaConversa(const std::string& v);
  std::string densidadeDaConversa() const;
  base::Tarefa<void> setDensidadeDaConversa(const std::string& v);
  std::string layoutDaConversa() const;
  base::Tarefa<void> setLayoutDaConversa(const std::string& v);
  bool lateralRecolhida() const;
  base::Tarefa<void> setLateralRecolhida(bool v);
  std::string lateralMovel() const;
  base::Tarefa<void> setLateralMovel(const std::string& v);
  std::string destinoPrevia() const;
  base::Tarefa<void> setDestinoPrevia(const std::string& destino);
  std::string ultimoAbrirCom() const;
  base::Tarefa<void> setUltimoAbrirCom(const std::string& destino);
  bool fecharNaBandeja() const;
  base::Tarefa<void> setFecharNaBandeja(bool v);
  // The user's start-with-the-system choice, as last made; nothing reads it back.
  base::Tarefa<void> setIniciarComSistema(bool v);
  bool avisosDesktop() const;
  base::Tarefa<void> setAvisosDesktop(bool v);
  bool ocultarConteudoDosAvisos() const;
  bool autoUpdate() const;
  base::Tarefa<void> setAutoUpdate(bool v);
  std::int64_t versaoNovaAvisada() const;
  base::Tarefa<void> setVersaoNovaAvisada(std::int64_t versao);
  std::string localName() const;
  base::Tarefa<void> setLocalName(const std::string& nome);
  std::optional<nlohmann::json> areaTrabalho() const;
  base::Tarefa<void> setAreaTrabalho(const nlohmann::json& area);

  // ---- conversation list, folders, projects and imports ----
  std::optional<std::string> agrupamentoSalvo() const;
  base::Tarefa<void> setAgrupamento(const std::string& nome);
  std::vector<std::string> gruposRecolhidos() const;
  base::Tarefa<void> setGruposRecolhidos(const std::vector<std::string>& chaves);
  std::string estiloLista() const;
  base::Tarefa<void> setEstiloLista(const std::string& estilo);
  std::vector<std::string> pastas() const;
  base::Tarefa<void> setPastas(const std::vector<std::string>& nomes);
  std::map<std::string, std::int64_t> pastasEm() const;
  base::Tarefa<void> setPastasEm(const std::map<std::string, std::int64_t>& mapa);
  std::map<std::string, std::int64_t> pastasApagadas() const;
  base::Tarefa<void> setPastasApagadas(const std::map<std::string, std::int64_t>& mapa);
  std::vector<std::string> ordemPastas() const;
  base::Tarefa<void> setOrdemPastas(const std::vector<std::string>& nomes);
  std::int64_t ordemPastasEm() const;
  base::Tarefa<void> setOrdemPastasEm(std::int64_t quando);
  std::map<std::string, std::int64_t> projetosEm() const;
  base::Tarefa<void> setProjetosEm(const std::map<std::string, std::int64_t>& mapa);
  std::map<std::string, std::int64_t> projetosApagados() const;
  base::Tarefa<void> setProjetosApagados(const std::map<std::string, std::int64_t>& mapa);
  std::map<std::string, std::string> resumosConversas() const;
  base::Tarefa<void> setResumosConversas(const std::map<std::string, std::string>& resumos);
  std::set<std::string> fontesDeImportacaoSincronizadas() const;
  base::Tarefa<void> setFontesDeImportacaoSincronizadas(const std::vector<std::string>& fontes);
  bool sincronizarImportacoes() const;
  base::Tarefa<void> setSincronizarImportacoes(bool v);
  RetratoDoCatalogoDeProjetos retratoDoCatalogoDeProjetos() const;

  // ---- MCP servers of conversations ----
  std::map<std::string, std::vector<std::string>> mcpsPorConversa() const;
  base::Tarefa<void> setMcpsPorConversa(const std::map<std::string, std::vector<std::string>>& mapa);
  std::map<std::string, std::vector<std::string>> mcpsCravados() const;
  base::Tarefa<void> setMcpsCravados(const std::map<std::string, std::vector<std::string>>& mapa);
  std::optional<std::vector<std::string>> mcpConversasLegadas() const;
  base::Tarefa<void> setMcpConversasLegadas(const std::vector<std::string>& ids);

  // ---- long tasks ----
  PerfilTarefaLonga perfilTarefaLonga() const;
  base::Tarefa<void> setPerfilTarefaLonga(PerfilTarefaLonga perfil,
                                          std::optional<HardwareTarefaLonga> hardware = std::nullopt);
  LimitesTarefaLonga limitesParaHardware(const HardwareTarefaLonga& hardware) const;
  LimitesTarefaLonga limitesPerfilTarefaLonga() const;
  std::int64_t maxTarefasLongasSimultaneas() const;
  base::Tarefa<void> setMaxTarefasLongasSimultaneas(std::int64_t v);
  std::int64_t maxProcessosLocaisTarefaLonga() const;
  base::Tarefa<void> setMaxProcessosLocaisTarefaLonga(std::int64_t v);
  std::int64_t maxProcessosPorTarefaLonga() const;
  base::Tarefa<void> setMaxProcessosPorTarefaLonga(std::int64_t v);
  std::int64_t memoriaMaximaPorTarefaLongaMb() const;
  base::Tarefa<void> setMemoriaMaximaPorTarefaLongaMb(std::int64_t v);
  std::int64_t cpuMaximaPorTarefaLongaPercentual() const;
  base::Tarefa<void> setCpuMaximaPorTarefaLongaPercentual(std::int64_t v);
  std::int64_t reservaMinimaDiscoTarefaLongaMb() const;
  base::Tarefa<void> setReservaMinimaDiscoTarefaLongaMb(std::int64_t v);
  std::int64_t orcamentoTarefaLongaCentavos() const;
  base::Tarefa<void> setOrcamentoTarefaLongaCentavos(std::int64_t v);
  std::int64_t duracaoMaximaTarefaLongaMinutos() const;
  base::Tarefa<void> setDuracaoMaximaTarefaLongaMinutos(std::int64_t v);
  std::string perdaSshTarefaLonga() const;
  base::Tarefa<void> setPerdaSshTarefaLonga(const std::string& v);
  std::string perdaRedeTarefaLonga() const;
  base::Tarefa<void> setPerdaRedeTarefaLonga(const std::string& v);
  std::string politicaRedeTarefaLonga() const;
  base::Tarefa<void> setPoliticaRedeTarefaLonga(const std::string& v);
  bool continuarTarefaLongaAutomaticamente() const;
  base::Tarefa<void> setContinuarTarefaLongaAutomaticamente(bool v);
  bool tarefasLongasAtivas() const;
  base::Tarefa<void> setTarefasLongasAtivas(bool v);
  std::string avisoProtecaoTarefaLonga() const;
  base::Tarefa<void> registrarProtecaoTarefaLonga();

  // ---- work areas of tasks ----
  std::int64_t worktreesLimite() const;
  base::Tarefa<void> setWorktreesLimite(std::int64_t v);
  bool worktreesLimpezaAutomatica() const;
  base::Tarefa<void> setWorktreesLimpezaAutomatica(bool v);
  bool worktreesBuscarUpstream() const;
  base::Tarefa<void> setWorktreesBuscarUpstream(bool v);
  std::string raizWorktrees() const;
  base::Tarefa<void> setRaizWorktrees(const std::string& pasta);

  // ---- browser integration ----
  bool integracaoNavegadorAtiva() const;
  base::Tarefa<void> setIntegracaoNavegadorAtiva(bool v);
  std::string politicaSitesNavegador() const;
  base::Tarefa<void> setPoliticaSitesNavegador(const std::string& politica);
  std::vector<std::string> sitesBloqueadosNavegador() const;
  base::Tarefa<void> setSitesBloqueadosNavegador(const std::vector<std::string>& sites);
  // Local page prints may run the browser without its sandbox where this
  // computer cannot start one: only once the person allowed it (off by default).
  bool capturaSemSandboxPermitida() const;
  base::Tarefa<void> setCapturaSemSandboxPermitida(bool v);

  // ---- secrets ----
  // Nothing for a key never written; the keyring's failure (ErroDoCofre)
  // passes on.
  base::Tarefa<std::optional<std::string>> readKey(std::string id);
  base::Tarefa<void> writeKey(std::string id, std::string chave);
  base::Tarefa<void> deleteKey(std::string id);
  base::Tarefa<std::optional<std::string>> readSearchKey(std::string id);
  base::Tarefa<void> writeSearchKey(std::string id, std::string chave);
  base::Tarefa<void> deleteSearchKey(std::string id);
  // A failure of the secret store raises CofreIndisponivel with its text.
  base::Tarefa<void> gravarSegredo(std::string chave, std::string valor);
  // Like readKey, passes the secret store's failure on.
  base::Tarefa<std::optional<std::string>> lerSegredo(std::string chave);

  base::Tarefa<std::optional<std::string>> readSshPassword(std::string host, int porta, std::string usuario);
  base::Tarefa<void> writeSshPassword(std::string host, int porta, std::string usuario, std::string senha);
  base::Tarefa<void> deleteSshPassword(std::string host, int porta, std::string usuario);
  std::optional<std::string> readSshKeyPath(const std::string& host, int porta, const std::string& usuario);
  base::Tarefa<void> writeSshKeyPath(const std::string& host, int porta, const std::string& usuario,
                                     const std::string& caminho);
  base::Tarefa<void> deleteSshKeyPath(const std::string& host, int porta, const std::string& usuario);
  std::optional<std::int64_t> readSshLastConnection(const std::string& host, int porta,
                                                    const std::string& usuario) const;
  base::Tarefa<void> writeSshLastConnection(const std::string& host, int porta, const std::string& usuario,
                                            std::int64_t quando);
  base::Tarefa<void> adotarCredenciaisSshSemDono(std::string host, int porta, std::string usuario);
  base::Tarefa<void> apagarDadosDaConta();

  // ---- MCP server list and tokens ----
  std::optional<std::string> servidoresMcp() const;
  base::Tarefa<void> setServidoresMcp(std::string texto);
  base::Tarefa<void> salvarTokenMcp(std::string slug, std::string token);
  base::Tarefa<void> apagarTokenMcp(std::string slug);
  std::vector<nlohmann::json> filaSyncMcp() const;
  base::Tarefa<void> setFilaSyncMcp(std::vector<nlohmann::json> lista);
  std::map<std::string, std::string> categoriasMcp() const;
  base::Tarefa<void> setCategoriasMcp(const std::map<std::string, std::string>& mapa);
  const std::map<std::string, std::string>& tokensMcp() const { return tokensMcp_; }
  const std::set<std::string>& tokensMcpIndisponiveis() const { return tokensMcpIndisponiveis_; }
  static std::string slugMcp(const nlohmann::json& servidor);

  // ---- paired channels ----
  base::Tarefa<void> salvarCanalDaFila(std::string id, std::string segredo, std::int64_t expiraEm);
  base::Tarefa<std::vector<Canal>> canaisFilaPrompts();
  // The content key of a pairing, under _nomeConteudoDaFila.
  base::Tarefa<std::optional<std::string>> lerConteudoDaFila(std::string id);
  base::Tarefa<void> salvarConteudoDaFila(std::string id, std::string chave);
  // "prompt_queue_content_" + SHA-256 hex of "<owner key>|<pairing id>".
  std::string _nomeConteudoDaFila(const std::string& pareamento);
  base::Tarefa<std::vector<std::uint8_t>> privadaFilaPrompts(
      std::string contaId, std::string aparelhoId, std::function<base::Tarefa<std::vector<std::uint8_t>>()> gerar);
  base::Tarefa<void> salvarCanalExecutor(std::string id, std::string segredo, std::int64_t expiraEm);
  base::Tarefa<std::vector<Canal>> canaisExecutor();
  bool canalExecutorAtivo(const std::string& id) const;
  base::Tarefa<void> salvarTokensNavegador(std::map<std::string, std::string> mapa);
  base::Tarefa<std::map<std::string, std::string>> tokensNavegador();

  // The current time in whole seconds; tests move it.
  void definirRelogio(std::function<std::int64_t()> agoraEmSegundos);

  // Account-scoped form: `texto` alone without an owner.
  static std::string comDono(const std::string& dono, const std::string& texto);
  static std::string hash(const std::string& texto);

private:
  const ArmazemDePreferencias& a() const;
  ArmazemDePreferencias& a();

  bool lerBool(const std::string& chave, bool padrao) const;
  std::int64_t lerInt(const std::string& chave, std::int64_t padrao) const;
  std::string lerTexto(const std::string& chave, const std::string& padrao = {}) const;
  std::string lerEnumerado(const std::string& chave, std::initializer_list<const char*> valores,
                           const std::string& padrao) const;
  base::Tarefa<void> gravar(const std::string& chave, ValorDePreferencia valor);
  base::Tarefa<void> remover(const std::string& chave);
  std::map<std::string, std::int64_t> lerMapa(const std::string& chave) const;
  base::Tarefa<void> gravarMapa(const std::string& chave, const std::map<std::string, std::int64_t>& mapa);
  std::map<std::string, std::vector<std::string>> lerListasPorConversa(const std::string& chave) const;
  base::Tarefa<void> gravarListasPorConversa(const std::string& chave,
                                             const std::map<std::string, std::vector<std::string>>& mapa);
  std::optional<nlohmann::json> lerObjeto(const std::string& chave) const;
  std::int64_t lerLimite(const std::string& chave, std::int64_t padrao, std::int64_t minimo, std::int64_t maximo,
                         std::int64_t LimitesTarefaLonga::*campo) const;
  base::Tarefa<void> personalizarRecurso(std::string chave, std::int64_t valor,
                                         std::optional<HardwareTarefaLonga> hardware);

  base::Tarefa<void> migrarPermissoes();
  base::Tarefa<void> migrarPersonalidade();
  base::Tarefa<void> migrarECarregarTokensMcp();
  base::Tarefa<bool> guardarTokenMcp(std::string slug, std::string token);

  std::string donoDasCredenciaisSsh() const;
  std::map<std::string, std::int64_t> executorChannelMetadata() const;
  std::int64_t agora() const;

  std::unique_ptr<CofreSeguro> cofre_;
  std::unique_ptr<ArmazemDePreferencias> armazem_;
  std::int64_t geracao_ = 0;
  std::int64_t geracaoDaConta_ = 0;
  HardwareTarefaLonga hardware_;
  std::string ultimaConta_ = std::string(1, '\0');
  std::string chaveDoDono_;
  std::map<std::string, std::string> tokensMcp_;
  std::set<std::string> tokensMcpIndisponiveis_;
  std::function<std::int64_t()> relogio_;
  // The services holding this store; each forgets it when the store dies.
  friend class StoreEntregue;
  std::set<StoreEntregue*> entregas_;

public:
  // ---- dados da conta ----
  // The person agreed to send answer ratings to the account; off when absent.
  bool compartilharAvaliacoes() const;
  base::Tarefa<void> setCompartilharAvaliacoes(bool v);
  // Slugs of account MCP servers with a command that older versions ran here
  // once the person switched them on; loading keeps those running here.
  std::set<std::string> mcpsLigadosAqui() const;
  // Ids of automations the person enabled on this computer; the sync never writes it.
  std::set<std::string> automacoesLigadasAqui() const;
  base::Tarefa<void> setAutomacoesLigadasAqui(const std::set<std::string>& ids);
};

} // namespace zerezi
