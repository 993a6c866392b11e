#pragma once
// Local AI: the inference engine of the active model, the models on this
// computer, the computer profile, the downloads and the local provider
// profile "zerezi-local" offered to every conversation while the engine runs.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/registros/provider_profile.hpp"
#include "ia_local/cabecalho_gguf.hpp"
#include "ia_local/catalogo.hpp"
#include "ia_local/catalogo_de_modelos.hpp"
#include "ia_local/modelos_no_pc.hpp"
#include "ia_local/motor_cuda.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "ia_local/veredito.hpp"

namespace zerezi {

class Baixador;
class ControladorServidorLocal;
class MotorLocal;
class PonteDoPc;
struct Download;
struct PedidoDoMotor;
struct RotaDeMotor;

struct ConfigIaLocal {
  bool ativo = false;
  std::string pastaDeModelos; // empty: the default folder
  std::string modeloAtivo;    // full path, empty for none
  std::int64_t contexto = 8192;
  bool nuvemQuandoNaoAguentar = false;
  bool preferirCuda = false;
  std::set<std::string> licencasAceitas;

  // Throws on a non-object, a non-number `contexto` or a non-list of licences.
  static ConfigIaLocal fromJson(const nlohmann::json& j);
  nlohmann::ordered_json toJson() const;
};

enum class IntencaoLocal { agente, documentos, papear, programar };

struct SugestaoLocal {
  ModeloParaBaixar modelo;
  std::int64_t contexto = 8192;
  std::string motor; // "CUDA" for the CUDA build
  Veredito veredito;
  IntencaoLocal intencao = IntencaoLocal::papear;
};

// What the local AI needs of the application state, filled at start-up.
struct GanchosDaIaLocal {
  std::function<std::vector<ProviderProfile>()> provedores;
  // Inserts or replaces; active only when none is stored yet.
  std::function<base::Tarefa<void>(ProviderProfile)> salvarProvedor;
  std::function<base::Tarefa<void>(std::string)> removerProvedor;
  // The settings key `active_provider`.
  std::function<std::string()> provedorAtivoGuardado;
  std::function<base::Tarefa<void>(std::string)> definirProvedorAtivo;
  std::function<std::optional<ProviderProfile>()> motorDeReserva;
  std::function<base::Tarefa<int>(std::string nota, std::string recusa)> realocarConversas;
  std::function<std::map<std::string, std::string>&()> chavesDaSessao;
  // The conversations bound to a provider: the list's and the open one, once each.
  std::function<std::vector<std::string>(const std::string& provedor)> conversasDoProvedor;
  // Sets a conversation's engine notice; `notificar` then tells the state's listeners.
  std::function<void(const std::string& conversa, std::string aviso)> avisarNoMotor;
  std::function<void()> notificar;
  std::function<std::optional<std::string>()> contaAtual;
  std::function<base::Ouvivel::Id(std::function<void()>)> ouvirEstado;
};

class IaLocal : public base::Ouvivel {
public:
  // The provider id of the local engine's profile.
  static constexpr const char* kProvedor = "zerezi-local";

  static IaLocal& instance();
  // For tests: a service of its own, with its own hooks and engine options.
  IaLocal();
  ~IaLocal() override;
  IaLocal(const IaLocal&) = delete;
  IaLocal& operator=(const IaLocal&) = delete;

  GanchosDaIaLocal ganchos;

  // Once per process; `pastaDeSuporte` empty uses the platform's folder.
  base::Tarefa<void> iniciar(std::string pastaDeSuporte = {});
  // The API server, the phone bridge, then the engine, quietly.
  base::Tarefa<void> encerrar();
  base::Tarefa<void> ativar();
  base::Tarefa<void> desativar();
  base::Tarefa<void> usar(ModeloNoPc modelo);
  base::Tarefa<void> ligarMotor();
  base::Tarefa<void> salvar();
  // Records the suggestion and completes it at once when its model is here.
  base::Tarefa<void> aplicarSugestao(SugestaoLocal sugestao);

  const ConfigIaLocal& config() const { return config_; }
  ConfigIaLocal& config() { return config_; }
  const std::optional<std::string>& pastaDaIaLocal() const { return pasta_; }
  bool iniciado() const { return iniciado_; }

  MotorLocal& motor();
  const MotorLocal& motor() const;
  Baixador& baixador();
  Baixador& baixadorCuda();
  ControladorServidorLocal& servidorLocal();
  PonteDoPc& ponte();

  // ---- models on this computer ----
  const std::vector<ModeloNoPc>& modelosNoPc() const { return modelosNoPc_; }
  const std::map<std::string, std::optional<CabecalhoGguf>>& cabecalhos() const { return cabecalhos_; }
  base::Tarefa<void> atualizarModelosNoPc();
  std::string pastaDeModelos() const;
  std::string pastaPadraoDeModelos() const;
  std::optional<ModeloNoPc> jaBaixado(const ModeloParaBaixar& modelo) const;
  std::optional<ModeloNoPc> modeloAtivo() const;
  // For tests: the folders the scan reads beside the models folder.
  std::optional<PastasConhecidas> pastasConhecidas;

  // ---- catalogue and model operations ----
  std::vector<ModeloParaBaixar> catalogo;
  std::vector<FamiliaDoCatalogo> familias;
  std::map<std::string, std::string> logos; // author in lower case → logo path
  std::optional<ModeloParaBaixar::Data> catalogoAtualizadoEm;
  bool carregandoCatalogo = false;
  // For tests: the catalogue's address instead of the product site's.
  std::optional<std::string> enderecoDoCatalogo;
  // One load at a time: a second call while one runs returns at once.
  base::Tarefa<void> carregarCatalogo();
  // Records the accepted licence and queues the download.
  std::shared_ptr<Download> baixar(const ModeloParaBaixar& modelo);
  bool licencaJaAceita(const ModeloParaBaixar& modelo) const;
  base::Tarefa<void> cancelarDownload(std::string id);
  // Only this system's own models, never the active one; true when removed.
  base::Tarefa<bool> remover(ModeloNoPc modelo);
  // The pending suggestion's model id while its download is queued or running.
  std::optional<std::string> sugestaoEmDownload() const;
  std::optional<FamiliaDoCatalogo> familia(const std::string& nome) const;
  std::string logoDe(const std::string& familia, const std::string& autor = {}) const;

  // ---- the engine's CUDA build ----
  // False when the build carries no published digests for the packages:
  // nothing unchecked is downloaded to run.
  bool cudaDisponivel() const;
  // Queues the packages' download; installs them when it completes.
  void baixarCuda();
  base::Tarefa<void> _extrairCuda(Download download, std::string pastaCuda);
  base::Tarefa<bool> cudaInstalado() const;
  // "Não consegui instalar a aceleração CUDA: {e}", empty after a good install.
  const std::string& erroDaInstalacaoCuda() const { return erroDaInstalacaoCuda_; }
  // For tests: the packages instead of this platform's published ones.
  std::optional<std::vector<PacoteDoMotor>> pacotesCuda;

  // ---- profile and fit ----
  base::Tarefa<PerfilDoComputador> analisar();
  const std::optional<PerfilDoComputador>& perfil() const;
  bool analisando() const;
  std::optional<PerfilDoComputador> perfilParaPlanejar() const;
  EspecificacaoDoModelo especificacaoDe(const ModeloNoPc& modelo) const;
  std::optional<Veredito> veredito(const EspecificacaoDoModelo& especificacao,
                                   std::optional<std::int64_t> contexto = std::nullopt) const;
  base::Tarefa<std::optional<std::int64_t>> _discoLivre(std::string pasta);

  // ---- devices ----
  base::Tarefa<nlohmann::ordered_json> retratoParaAparelhos();

  // ---- watchers and suggestions ----
  base::Tarefa<std::optional<RotaDeMotor>> _desvioNaGeracao(ProviderProfile provedor, std::string modelo);
  // How long a route check waits for a starting engine, and how often it looks.
  std::chrono::milliseconds passoDaEsperaDoMotor{300};
  std::chrono::milliseconds prazoDaEsperaDoMotor{240000};
  void _motorTalvezCaiu();
  void _contaTalvezMudou();
  base::Tarefa<void> _concluirSugestao();
  base::Tarefa<void> _downloadConcluido(Download download);
  const std::string& avisoDaSugestao() const { return avisoDaSugestao_; }

  struct SugestaoPendente {
    std::string modeloAtivo;
    std::int64_t contexto = 0;
    bool preferirCuda = false;
    SugestaoLocal sugestao;
  };
  std::optional<SugestaoPendente> sugestaoPendente;
  std::uint64_t geracaoDaSugestao = 0;

  // The local provider profile at the engine's address; its removal moves
  // the conversations that used it.
  base::Tarefa<void> _registrarProvedor(std::string apelido);
  base::Tarefa<void> _tirarProvedor();

  // The model started when none is chosen: the largest that runs smoothly,
  // else the smallest that fits or cannot be judged.
  std::optional<ModeloNoPc> _escolherAutomatico() const;
  static std::optional<ModeloNoPc>
  escolherEntre(const std::vector<std::pair<ModeloNoPc, std::optional<Veredito>>>& candidatos);

  // For tests, before first use: how the engine and the analyser are made.
  std::function<std::unique_ptr<MotorLocal>()> fabricaDoMotor;
  std::function<AnalisadorDoComputador()> fabricaDoAnalisador;

private:
  base::Tarefa<void> _ligarAoAbrir();
  base::Tarefa<PedidoDoMotor> _reavaliar(EspecificacaoDoModelo especificacao, PedidoDoMotor pedido);
  base::Tarefa<void> _mostrarErroNoMotor(std::string texto);
  // One restart at a time for route checks: later checks wait for the same one.
  base::Tarefa<void> _religarUmaVez();
  std::optional<ProviderProfile> _perfilLocal() const;
  std::optional<ProviderProfile> _provedorDaNuvem() const;
  AnalisesDoComputador& _analises();
  void _ouvir();

  struct Interno;
  std::unique_ptr<Interno> d_;
  ConfigIaLocal config_;
  std::optional<std::string> pasta_;
  bool iniciado_ = false;
  std::vector<ModeloNoPc> modelosNoPc_;
  std::map<std::string, std::optional<CabecalhoGguf>> cabecalhos_;
  std::string avisoDaSugestao_;
  std::string erroDaInstalacaoCuda_;
};

} // namespace zerezi
