#pragma once
// Downloads of one kind (models, or the engine's CUDA packages): their
// records, the registry that remembers them across runs, pausing and
// waiting for the run to go idle.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "ia_local/catalogo_de_modelos.hpp"

namespace zerezi {

namespace transporte {
class ClienteHttp;
}

enum class EstadoDoDownload { naFila, baixando, conferindo, pausado, concluido, erro };

const char* nomeDoEstado(EstadoDoDownload estado);

struct Download {
  ModeloParaBaixar modelo;
  std::string pasta;
  EstadoDoDownload estado = EstadoDoDownload::naFila;
  std::int64_t baixados = 0;
  std::string erro;
  double velocidade = 0; // bytes per second, not stored

  std::int64_t total() const { return modelo.tamanho(); }
  double progresso() const;
  // Nothing when the record is unreadable.
  static std::optional<Download> fromJson(const nlohmann::json& j);
  // Active states are written as "pausado".
  nlohmann::ordered_json toJson() const;
};

class Baixador : public base::Ouvivel {
public:
  using DiscoLivre = std::function<base::Tarefa<std::optional<std::int64_t>>(std::string pasta)>;
  using Endereco = std::function<std::string(const std::string& repo, const std::string& nome)>;

  explicit Baixador(DiscoLivre discoLivre, Endereco endereco = {});
  ~Baixador() override;

  // https://<hub>/<repo>/resolve/main/<each part of nome, encoded>
  static std::string enderecoNoHuggingFace(const std::string& repo, const std::string& nome);
  // The CUDA build's packages, whatever the repository.
  static std::string enderecoDoPacoteCuda(const std::string& repo, const std::string& nome);

  std::function<std::unique_ptr<transporte::ClienteHttp>()> criarCliente;
  DiscoLivre discoLivre;
  Endereco endereco;
  // None: downloads are not remembered.
  std::optional<std::string> arquivoDoRegistro;
  std::vector<std::shared_ptr<Download>> downloads;
  std::shared_ptr<Download> atual;
  std::unique_ptr<transporte::ClienteHttp> cliente;
  std::string servidorAtual;
  bool pausando = false;
  bool ocupado = false;
  std::chrono::steady_clock::time_point ultimoAviso{};
  // Once per download that becomes `concluido`.
  std::function<void(const Download&)> aoConcluir;

  base::Tarefa<void> carregarRegistro();
  // Writes never tear the file; the later content wins.
  base::Tarefa<void> _gravarRegistro();
  // Returns at once; the run sees `pausando`.
  void pausar(const std::string& id);
  base::Tarefa<void> ocioso();
  std::shared_ptr<Download> porId(const std::string& id) const;

  // ---- the run ----

  // Refuse files the catalogue gives no SHA-256 for (packages that run as code).
  bool exigirSha256 = false;
  // Queues `modelo`; a known model keeps its record and folder. Starts the run.
  std::shared_ptr<Download> baixar(const ModeloParaBaixar& modelo, const std::string& pastaBase);
  void retomar(const std::string& id);
  // Stops it, deletes its ".part" files (finished files stay) and forgets it.
  base::Tarefa<void> cancelar(std::string id);
  base::Tarefa<void> esquecerConcluidos(std::function<bool(const Download&)> teste);
  // The user's text for a hub's refusal, translated.
  static std::string _mensagemHttp(int status);
  // <pastaBase>/<each part of repo>, without "" and "..".
  static std::string pastaDoModelo(const std::string& pastaBase, const std::string& repo);
  static std::string _destino(const Download& download, const ArquivoDoModelo& arquivo);

  void _processar();
  base::Tarefa<void> _baixarModelo(std::shared_ptr<Download> download);

private:
  struct Gravacao;
  std::shared_ptr<Gravacao> gravacao_;
  // The run; last, so that it ends before anything it uses goes.
  base::EscopoDeTarefas rodada_;
};

} // namespace zerezi
