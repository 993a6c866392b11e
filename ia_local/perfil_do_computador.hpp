#pragma once
// What this computer has for running local models: memory, processor,
// graphics cards and free disk, measured from system files and short
// commands. A profile is a snapshot; a new measurement replaces it.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/processo.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

enum class FabricanteGpu { nvidia, amd, intel, apple, outra };

// "nvidia", "amd", "intel", "apple" or "outra".
const char* nomeDoFabricante(FabricanteGpu f);

struct GpuDetectada {
  std::string nome;
  // Degrees Celsius; only nvidia-smi reports it.
  std::optional<double> temperatura;
  FabricanteGpu fabricante = FabricanteGpu::outra;
  // Bytes; 0 when unknown or shared with the system.
  std::int64_t vram = 0;
  std::optional<std::int64_t> vramLivre;
  bool integrada = false;

  // Keys in a fixed order, as paired devices read them.
  nlohmann::ordered_json toJson() const;
};

struct PerfilDoComputador {
  std::string sistema = "linux";
  std::string arquitetura = "x64";
  std::int64_t ramTotal = 0;
  std::int64_t ramLivre = 0;
  std::string cpu;
  int nucleosFisicos = 1;
  int nucleosLogicos = 1;
  bool avx2 = false;
  bool avx512 = false;
  bool appleSilicon = false;
  std::vector<GpuDetectada> gpus;
  std::optional<std::int64_t> discoLivre;
  // The folder whose disk was measured; not serialised.
  std::string pastaAnalisada;

  // The dedicated card with the most video memory (the first on a tie);
  // integrated cards and cards without memory never count.
  const GpuDetectada* melhorGpu() const;
  // Some detected card is NVIDIA's: the CUDA build may help.
  bool temNvidia() const {
    for (const auto& g : gpus)
      if (g.fabricante == FabricanteGpu::nvidia) return true;
    return false;
  }

  // Keys in a fixed order, as paired devices read them.
  nlohmann::ordered_json toJson() const;
};

// Parsers over the text the system gives; each is a pure function.
struct MemoriaLida {
  std::int64_t ramTotal = 0;
  std::int64_t ramLivre = 0;
};
MemoriaLida lerMeminfo(std::string_view texto);

struct CpuLida {
  bool avx2 = false;
  bool avx512 = false;
  int nucleosFisicos = 1;
  int nucleosLogicos = 1;
  std::string modelo;
};
CpuLida lerCpuinfo(std::string_view texto);

// `nvidia-smi --query-gpu=name,memory.total,memory.free,temperature.gpu --format=csv,noheader,nounits`
std::vector<GpuDetectada> lerNvidiaSmi(std::string_view texto);

// `df -Pk <folder>`: the available space in bytes.
std::optional<std::int64_t> lerDf(std::string_view texto);

// `lspci -mm`: display devices as (lower-case vendor, "Vendor Device"), in
// the order first seen; a later device of the same vendor replaces the name.
std::vector<std::pair<std::string, std::string>> lerLspci(std::string_view texto);

bool pareceIntegrada(std::string_view nome, std::int64_t vram);
FabricanteGpu fabricantePeloNome(std::string_view nome);

// Each command gets this long before it is killed.
inline constexpr std::chrono::milliseconds kPrazoDeComando{20000};

// Runs `comando` directly (never through a shell) and yields its standard
// output when it exits 0 or prints something; nothing otherwise. A program
// that is missing, fails to start or passes `prazo` writes a debug line.
base::Tarefa<std::optional<std::string>> executarDeVerdade(std::string comando, std::vector<std::string> argumentos,
                                                           std::chrono::milliseconds prazo = kPrazoDeComando,
                                                           base::OpcoesDeProcesso opcoes = {});
// The file's text, or nothing when it is missing or unreadable.
std::optional<std::string> lerDeVerdade(const std::string& caminho);

class AnalisadorDoComputador {
public:
  using Executar = std::function<base::Tarefa<std::optional<std::string>>(std::string comando,
                                                                          std::vector<std::string> argumentos)>;
  // Called on a worker thread.
  using Ler = std::function<std::optional<std::string>(const std::string& caminho)>;

  AnalisadorDoComputador(Executar executar, Ler ler);
  // The real commands and files of this computer.
  static AnalisadorDoComputador deVerdade();

  // `pasta` is the folder whose disk is measured; empty measures no disk.
  // No probe failure stops it: what cannot be read keeps its default.
  base::Tarefa<PerfilDoComputador> analisar(std::string pasta) const;

private:
  base::Tarefa<std::optional<std::string>> lerFora(std::string caminho) const;
  base::Tarefa<std::vector<GpuDetectada>> gpusPeloSysfs(bool pularNvidia) const;

  Executar executar_;
  Ler ler_;
};

// The service's latest profile and the one analysis that may be running:
// callers that arrive meanwhile share its result.
class AnalisesDoComputador : public base::Ouvivel {
public:
  struct Ganchos {
    // The models folder; the disk measured is that of its nearest existing ancestor.
    std::function<std::string()> pastaDeModelos;
    // The request the engine runs with while it is on, else null; only its
    // identity is compared.
    std::function<std::shared_ptr<const void>()> pedidoDoMotorLigado;
  };

  AnalisesDoComputador(AnalisadorDoComputador analisador, Ganchos ganchos);

  base::Tarefa<PerfilDoComputador> analisar();

  const std::optional<PerfilDoComputador>& perfil() const { return perfil_; }
  bool analisando() const { return analisando_; }
  // The engine request that was running through the whole last analysis,
  // so its memory was counted as used; null otherwise.
  const std::shared_ptr<const void>& pedidoNaAnalise() const { return pedidoNaAnalise_; }

private:
  struct EmCurso;
  base::Tarefa<void> analisarAgora(std::shared_ptr<EmCurso> emCurso);

  AnalisadorDoComputador analisador_;
  Ganchos ganchos_;
  std::optional<PerfilDoComputador> perfil_;
  bool analisando_ = false;
  std::shared_ptr<const void> pedidoNaAnalise_;
  std::shared_ptr<EmCurso> analiseEmCurso_;
};

// The nearest folder of `pasta` (itself or an ancestor) that exists.
std::string pastaExistenteMaisProxima(const std::string& pasta);

} // namespace zerezi
