#pragma once
// A service on a temporary support folder with a fake application state,
// shared by the service's tests.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/ia_local.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

namespace servico_teste {

namespace fs = std::filesystem;
using namespace zerezi;

inline const std::string kDesligada = "A IA local está desligada. Escolha outro modelo no topo da conversa.";
inline const std::string kParou = "O motor da IA local parou. Religue a IA local ou escolha outro modelo no topo da conversa.";
inline const std::string kConfigMudou = "A configuração mudou. A sugestão não foi aplicada.";

// The application state as the service sees it through its hooks.
struct EstadoFalso : base::Ouvivel {
  std::vector<ProviderProfile> provedores;
  std::string ativo;
  std::optional<ProviderProfile> reserva;
  std::map<std::string, std::string> chaves;
  std::vector<std::pair<std::string, std::string>> realocacoes;
  std::vector<std::string> conversasLocais;
  std::map<std::string, std::string> avisos;
  int notificacoes = 0;
  std::optional<std::string> conta;

  GanchosDaIaLocal ganchos() {
    GanchosDaIaLocal g;
    g.provedores = [this] { return provedores; };
    g.salvarProvedor = [this](ProviderProfile p) -> base::Tarefa<void> {
      auto it = std::find_if(provedores.begin(), provedores.end(), [&](auto& x) { return x.id() == p.id(); });
      if (it != provedores.end()) *it = p;
      else provedores.push_back(p);
      if (ativo.empty()) ativo = p.id();
      co_return;
    };
    g.removerProvedor = [this](std::string id) -> base::Tarefa<void> {
      std::erase_if(provedores, [&](auto& x) { return x.id() == id; });
      co_return;
    };
    g.provedorAtivoGuardado = [this] { return ativo; };
    g.definirProvedorAtivo = [this](std::string id) -> base::Tarefa<void> {
      ativo = id;
      co_return;
    };
    g.motorDeReserva = [this] { return reserva; };
    g.realocarConversas = [this](std::string nota, std::string recusa) -> base::Tarefa<int> {
      realocacoes.emplace_back(nota, recusa);
      co_return 0;
    };
    g.chavesDaSessao = [this]() -> std::map<std::string, std::string>& { return chaves; };
    g.conversasDoProvedor = [this](const std::string& p) {
      return p == IaLocal::kProvedor ? conversasLocais : std::vector<std::string>{};
    };
    g.avisarNoMotor = [this](const std::string& c, std::string aviso) { avisos[c] = std::move(aviso); };
    g.notificar = [this] { ++notificacoes; };
    g.contaAtual = [this] { return conta; };
    g.ouvirEstado = [this](std::function<void()> f) { return adicionarOuvinte(std::move(f)); };
    return g;
  }
};

inline ProviderProfile provedor(const std::string& id, const std::string& preset = {}, const std::string& modelo = {}) {
  ProviderProfile p(id);
  p.name = id;
  if (!preset.empty()) p.presetId = preset;
  p.model = modelo;
  p.baseUrl = "https://" + id + ".example/v1";
  return p;
}

class PastaTemporaria {
public:
  PastaTemporaria() {
    std::string modelo = (std::filesystem::temp_directory_path() / "ia-local-servico-XXXXXX").string();
    caminho = mkdtemp(modelo.data());
  }
  ~PastaTemporaria() {
    std::error_code ec;
    fs::remove_all(caminho, ec);
  }
  std::string caminho;
};

// A service on a temporary support folder, with a fake state and a home
// holding no other tool's models.
struct Servico {
  PastaTemporaria pasta;
  EstadoFalso estado;
  IaLocal ia;

  Servico() {
    ia.ganchos = estado.ganchos();
    ia.pastasConhecidas = PastasConhecidas{pasta.caminho + "/home", {}};
    ia.fabricaDoAnalisador = [] {
      return AnalisadorDoComputador(
          [](std::string, std::vector<std::string>) -> base::Tarefa<std::optional<std::string>> {
            co_return std::nullopt;
          },
          [](const std::string& caminho) -> std::optional<std::string> {
            if (caminho == "/proc/meminfo") return "MemTotal: 16777216 kB\nMemAvailable: 8388608 kB\n";
            return std::nullopt;
          });
    };
    // Nothing reaches the real hub: a suggested model's download fails at once.
    ia.baixador().endereco = [](const std::string&, const std::string& nome) { return "https://127.0.0.1:9/" + nome; };
  }
  // A download's run holds the downloader: let it end before the service goes.
  ~Servico() {
    teste::esperarAte([this] { return !ia.baixador().ocupado && !ia.baixadorCuda().ocupado; },
                      std::chrono::milliseconds(20000));
  }
  std::string pastaDaIa() const { return pasta.caminho + "/ia_local"; }
  void escreverConfig(const std::string& texto) {
    fs::create_directories(pastaDaIa());
    teste::escreverArquivo(pastaDaIa() + "/config.json", texto);
  }
};

// A GGUF header that names its trained context, padded to a model-like size.
inline std::string gguf(std::uint32_t contexto) {
  std::string b = "GGUF";
  const auto u32 = [&b](std::uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  const auto u64 = [&b](std::uint64_t v) { b.append(reinterpret_cast<const char*>(&v), 8); };
  const auto texto = [&](const std::string& s) {
    u64(s.size());
    b += s;
  };
  u32(3);
  u64(0); // tensors
  u64(3); // pairs
  texto("general.architecture");
  u32(8);
  texto("llama");
  texto("llama.block_count");
  u32(4);
  u32(4);
  texto("llama.context_length");
  u32(4);
  u32(contexto);
  b.append(64 * 1024, '\0');
  return b;
}

} // namespace servico_teste
