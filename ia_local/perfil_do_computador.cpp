#include "ia_local/perfil_do_computador.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/sinal.hpp"
#include "base/texto.hpp"

namespace zerezi {

// Named apart: the folder's sources may share one unity translation unit.
namespace texto_do_perfil {

std::vector<std::string_view> linhas(std::string_view texto) {
  std::vector<std::string_view> saida;
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    std::size_t fim = texto.find('\n', inicio);
    if (fim == std::string_view::npos) fim = texto.size();
    std::string_view l = texto.substr(inicio, fim - inicio);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    saida.push_back(l);
    inicio = fim + 1;
  }
  return saida;
}

bool branco(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

std::string_view semBrancos(std::string_view s) {
  while (!s.empty() && branco(s.front())) s.remove_prefix(1);
  while (!s.empty() && branco(s.back())) s.remove_suffix(1);
  return s;
}

std::string minusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

template <typename N>
std::optional<N> numero(std::string_view s) {
  N v{};
  const char* fim = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), fim, v);
  if (ec != std::errc{} || p != fim || s.empty()) return std::nullopt;
  return v;
}

// The text after "<chave><blanks>:" at the start of the line, or nothing.
std::optional<std::string_view> valorDaChave(std::string_view linha, std::string_view chave) {
  if (!linha.starts_with(chave)) return std::nullopt;
  std::string_view resto = linha.substr(chave.size());
  while (!resto.empty() && branco(resto.front())) resto.remove_prefix(1);
  if (resto.empty() || resto.front() != ':') return std::nullopt;
  return resto.substr(1);
}

// "<chave>:<blanks>+<digits><blanks>*kB" in KiB, as bytes.
std::optional<std::int64_t> kibDaLinha(std::string_view linha, std::string_view chave) {
  if (!linha.starts_with(chave) || linha.size() <= chave.size() || linha[chave.size()] != ':') return std::nullopt;
  std::string_view resto = linha.substr(chave.size() + 1);
  if (resto.empty() || !branco(resto.front())) return std::nullopt;
  while (!resto.empty() && branco(resto.front())) resto.remove_prefix(1);
  std::size_t n = 0;
  while (n < resto.size() && std::isdigit(static_cast<unsigned char>(resto[n]))) ++n;
  if (n == 0) return std::nullopt;
  std::string_view unidade = resto.substr(n);
  while (!unidade.empty() && branco(unidade.front())) unidade.remove_prefix(1);
  if (!unidade.starts_with("kB")) return std::nullopt;
  auto v = numero<std::int64_t>(resto.substr(0, n));
  if (!v) return std::nullopt;
  return *v * 1024;
}

std::vector<std::string_view> porBrancos(std::string_view s) {
  std::vector<std::string_view> partes;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && branco(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !branco(s[j])) ++j;
    if (j > i) partes.push_back(s.substr(i, j - i));
    i = j;
  }
  return partes;
}

bool contem(std::string_view s, std::string_view parte) { return s.find(parte) != std::string_view::npos; }

} // namespace texto_do_perfil

const char* nomeDoFabricante(FabricanteGpu f) {
  switch (f) {
  case FabricanteGpu::nvidia: return "nvidia";
  case FabricanteGpu::amd: return "amd";
  case FabricanteGpu::intel: return "intel";
  case FabricanteGpu::apple: return "apple";
  case FabricanteGpu::outra: break;
  }
  return "outra";
}

nlohmann::ordered_json GpuDetectada::toJson() const {
  nlohmann::ordered_json j;
  j["nome"] = nome;
  j["fabricante"] = nomeDoFabricante(fabricante);
  j["vram"] = vram;
  if (vramLivre) j["vramLivre"] = *vramLivre;
  j["integrada"] = integrada;
  return j;
}

const GpuDetectada* PerfilDoComputador::melhorGpu() const {
  const GpuDetectada* melhor = nullptr;
  for (const auto& g : gpus) {
    if (g.integrada || g.vram < 1) continue;
    if (!melhor || g.vram > melhor->vram) melhor = &g;
  }
  return melhor;
}

nlohmann::ordered_json PerfilDoComputador::toJson() const {
  nlohmann::ordered_json j;
  j["sistema"] = sistema;
  j["arquitetura"] = arquitetura;
  j["ramTotal"] = ramTotal;
  j["ramLivre"] = ramLivre;
  j["cpu"] = cpu;
  j["nucleosFisicos"] = nucleosFisicos;
  j["nucleosLogicos"] = nucleosLogicos;
  j["avx2"] = avx2;
  j["avx512"] = avx512;
  j["appleSilicon"] = appleSilicon;
  auto lista = nlohmann::ordered_json::array();
  for (const auto& g : gpus) lista.push_back(g.toJson());
  j["gpus"] = std::move(lista);
  if (discoLivre) j["discoLivre"] = *discoLivre;
  return j;
}

MemoriaLida lerMeminfo(std::string_view texto) {
  std::optional<std::int64_t> total, disponivel, livre, cache, buffers;
  auto primeira = [](std::optional<std::int64_t>& campo, std::string_view linha, std::string_view chave) {
    if (!campo) campo = texto_do_perfil::kibDaLinha(linha, chave);
  };
  for (std::string_view l : texto_do_perfil::linhas(texto)) {
    primeira(total, l, "MemTotal");
    primeira(disponivel, l, "MemAvailable");
    primeira(livre, l, "MemFree");
    primeira(cache, l, "Cached");
    primeira(buffers, l, "Buffers");
  }
  MemoriaLida m;
  m.ramTotal = total.value_or(0);
  // Older kernels lack MemAvailable; free plus reclaimable caches stands in.
  m.ramLivre = disponivel.value_or(0) > 0 ? *disponivel : livre.value_or(0) + cache.value_or(0) + buffers.value_or(0);
  return m;
}

CpuLida lerCpuinfo(std::string_view texto) {
  CpuLida c;
  int logicos = 0;
  std::optional<int> nucleosDeclarados;
  std::set<std::string> pares;
  std::string fisico = "0";
  bool temModelo = false, temFlags = false;
  for (std::string_view l : texto_do_perfil::linhas(texto)) {
    if (auto v = texto_do_perfil::valorDaChave(l, "processor")) {
      ++logicos;
      continue;
    }
    if (!temModelo) {
      if (auto v = texto_do_perfil::valorDaChave(l, "model name"); v && !v->empty()) {
        c.modelo = std::string(texto_do_perfil::semBrancos(*v));
        temModelo = true;
        continue;
      }
    }
    if (auto v = texto_do_perfil::valorDaChave(l, "physical id")) {
      if (auto n = texto_do_perfil::numero<long long>(texto_do_perfil::semBrancos(*v))) fisico = std::to_string(*n);
      continue;
    }
    if (auto v = texto_do_perfil::valorDaChave(l, "core id")) {
      if (auto n = texto_do_perfil::numero<long long>(texto_do_perfil::semBrancos(*v))) pares.insert(fisico + ":" + std::to_string(*n));
      continue;
    }
    if (auto v = texto_do_perfil::valorDaChave(l, "cpu cores")) {
      if (!nucleosDeclarados) nucleosDeclarados = texto_do_perfil::numero<int>(texto_do_perfil::semBrancos(*v));
      continue;
    }
    if (!temFlags) {
      if (auto v = texto_do_perfil::valorDaChave(l, "flags")) {
        std::string_view resto = *v;
        while (!resto.empty() && texto_do_perfil::branco(resto.front())) resto.remove_prefix(1);
        if (resto.empty()) continue;
        temFlags = true;
        std::size_t i = 0;
        while (i <= resto.size()) {
          std::size_t j = resto.find(' ', i);
          if (j == std::string_view::npos) j = resto.size();
          const std::string_view palavra = resto.substr(i, j - i);
          if (palavra == "avx2") c.avx2 = true;
          if (palavra == "avx512f") c.avx512 = true;
          i = j + 1;
        }
      }
    }
  }
  int fisicos = !pares.empty() ? static_cast<int>(pares.size()) : nucleosDeclarados.value_or(logicos);
  c.nucleosLogicos = std::max(logicos, 1);
  c.nucleosFisicos = std::max(fisicos, 1);
  return c;
}

std::vector<GpuDetectada> lerNvidiaSmi(std::string_view texto) {
  std::vector<GpuDetectada> gpus;
  constexpr std::int64_t kMiB = 1048576;
  for (std::string_view l : texto_do_perfil::linhas(texto)) {
    std::vector<std::string_view> campos;
    std::size_t i = 0;
    while (i <= l.size()) {
      std::size_t j = l.find(',', i);
      if (j == std::string_view::npos) j = l.size();
      campos.push_back(texto_do_perfil::semBrancos(l.substr(i, j - i)));
      i = j + 1;
    }
    if (campos.size() < 2 || campos[0].empty()) continue;
    auto total = texto_do_perfil::numero<std::int64_t>(campos[1]);
    if (!total) continue;
    GpuDetectada g;
    g.nome = std::string(campos[0]);
    g.fabricante = FabricanteGpu::nvidia;
    g.vram = *total * kMiB;
    if (campos.size() > 2)
      if (auto livre = texto_do_perfil::numero<std::int64_t>(campos[2])) g.vramLivre = *livre * kMiB;
    if (campos.size() > 3) g.temperatura = texto_do_perfil::numero<double>(campos[3]);
    gpus.push_back(std::move(g));
  }
  return gpus;
}

std::optional<std::int64_t> lerDf(std::string_view texto) {
  std::vector<std::string_view> cheias;
  for (std::string_view l : texto_do_perfil::linhas(texto))
    if (!texto_do_perfil::semBrancos(l).empty()) cheias.push_back(l);
  if (cheias.size() < 2) return std::nullopt;
  const auto campos = texto_do_perfil::porBrancos(texto_do_perfil::semBrancos(cheias.back()));
  if (campos.size() < 4) return std::nullopt;
  auto blocos = texto_do_perfil::numero<std::int64_t>(campos[3]);
  if (!blocos) return std::nullopt;
  return *blocos * 1024;
}

std::vector<std::pair<std::string, std::string>> lerLspci(std::string_view texto) {
  std::vector<std::pair<std::string, std::string>> vistos;
  for (std::string_view l : texto_do_perfil::linhas(texto)) {
    if (!texto_do_perfil::contem(l, "VGA") && !texto_do_perfil::contem(l, "3D controller") && !texto_do_perfil::contem(l, "Display controller")) continue;
    std::vector<std::string_view> aspas;
    std::size_t i = 0;
    while (true) {
      const std::size_t a = l.find('"', i);
      if (a == std::string_view::npos) break;
      const std::size_t b = l.find('"', a + 1);
      if (b == std::string_view::npos) break;
      aspas.push_back(l.substr(a + 1, b - a - 1));
      i = b + 1;
    }
    if (aspas.size() < 3) continue;
    std::string chave = texto_do_perfil::minusculas(aspas[1]);
    std::string nome = std::string(aspas[1]) + " " + std::string(aspas[2]);
    auto it = std::find_if(vistos.begin(), vistos.end(), [&](const auto& p) { return p.first == chave; });
    if (it != vistos.end())
      it->second = std::move(nome);
    else
      vistos.emplace_back(std::move(chave), std::move(nome));
  }
  return vistos;
}

bool pareceIntegrada(std::string_view nome, std::int64_t vram) {
  const std::string n = texto_do_perfil::minusculas(nome);
  if (texto_do_perfil::contem(n, "arc ") && !texto_do_perfil::contem(n, "graphics")) return false;
  if (texto_do_perfil::contem(n, "intel")) return true;
  static const base::Regex radeonIntegrada(R"(radeon\(tm\) graphics|radeon graphics|vega \d+ graphics)");
  if (radeonIntegrada.testar(n)) return true;
  return vram > 0 && vram < 536870912;
}

FabricanteGpu fabricantePeloNome(std::string_view nome) {
  const std::string n = texto_do_perfil::minusculas(nome);
  if (texto_do_perfil::contem(n, "nvidia") || texto_do_perfil::contem(n, "geforce") || texto_do_perfil::contem(n, "quadro") || texto_do_perfil::contem(n, "rtx"))
    return FabricanteGpu::nvidia;
  if (texto_do_perfil::contem(n, "amd") || texto_do_perfil::contem(n, "radeon") || texto_do_perfil::contem(n, "ati ")) return FabricanteGpu::amd;
  if (texto_do_perfil::contem(n, "intel")) return FabricanteGpu::intel;
  if (texto_do_perfil::contem(n, "apple")) return FabricanteGpu::apple;
  return FabricanteGpu::outra;
}

base::Tarefa<std::optional<std::string>> executarDeVerdade(std::string comando, std::vector<std::string> argumentos,
                                                           std::chrono::milliseconds prazo,
                                                           base::OpcoesDeProcesso opcoes) {
  std::vector<std::string> argv{comando};
  for (auto& a : argumentos) argv.push_back(std::move(a));
  // Filled on the reader's thread; read only after the run is over.
  auto saida = std::make_shared<std::string>();
  std::function<bool(std::string)> aoLer = [saida](std::string linha) {
    saida->append(linha);
    saida->push_back('\n');
    return true;
  };
  std::string falha;
  std::optional<int> status;
  try {
    auto rodar = base::executarProcessoPorLinhas(std::move(argv), std::move(opcoes), std::move(aoLer), prazo);
    const auto r = co_await std::move(rodar);
    if (r.expirou)
      falha = "tempo esgotado";
    else if (!r.status)
      falha = "interrompido";
    status = r.status;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!falha.empty()) {
    g_debug("[ia-local] %s indisponível: %s", comando.c_str(), falha.c_str());
    co_return std::nullopt;
  }
  std::string texto = base::utf8Leniente(*saida);
  if (status == 0 || !texto_do_perfil::semBrancos(texto).empty()) co_return texto;
  co_return std::nullopt;
}

std::optional<std::string> lerDeVerdade(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  if (f.bad()) return std::nullopt;
  return s.str();
}

AnalisadorDoComputador::AnalisadorDoComputador(Executar executar, Ler ler)
    : executar_(std::move(executar)), ler_(std::move(ler)) {}

AnalisadorDoComputador AnalisadorDoComputador::deVerdade() {
  return AnalisadorDoComputador(
      [](std::string comando, std::vector<std::string> argumentos) {
        return executarDeVerdade(std::move(comando), std::move(argumentos));
      },
      &lerDeVerdade);
}

base::Tarefa<std::optional<std::string>> AnalisadorDoComputador::lerFora(std::string caminho) const {
  const Ler ler = ler_;
  auto t = base::emTrabalhador([ler, caminho] { return ler(caminho); });
  co_return co_await std::move(t);
}

base::Tarefa<std::vector<GpuDetectada>> AnalisadorDoComputador::gpusPeloSysfs(bool pularNvidia) const {
  std::vector<std::string> lspciArgs{"-mm"};
  auto lspci = executar_("lspci", std::move(lspciArgs));
  const auto saidaLspci = co_await std::move(lspci);
  const auto nomes = lerLspci(saidaLspci.value_or(""));

  std::vector<GpuDetectada> gpus;
  for (int n = 0; n < 8; ++n) {
    const std::string pasta = "/sys/class/drm/card" + std::to_string(n) + "/device/";
    auto lerVendor = lerFora(pasta + "vendor");
    const auto vendor = co_await std::move(lerVendor);
    if (!vendor) continue;
    const std::string_view v = texto_do_perfil::semBrancos(*vendor);
    FabricanteGpu f = v == "0x1002"   ? FabricanteGpu::amd
                      : v == "0x8086" ? FabricanteGpu::intel
                      : v == "0x10de" ? FabricanteGpu::nvidia
                                      : FabricanteGpu::outra;
    if (f == FabricanteGpu::nvidia && pularNvidia) continue;

    auto lerTotal = lerFora(pasta + "mem_info_vram_total");
    const auto textoTotal = co_await std::move(lerTotal);
    auto lerUsada = lerFora(pasta + "mem_info_vram_used");
    const auto textoUsada = co_await std::move(lerUsada);
    const std::int64_t total = texto_do_perfil::numero<std::int64_t>(texto_do_perfil::semBrancos(textoTotal.value_or(""))).value_or(0);
    const std::int64_t usada = texto_do_perfil::numero<std::int64_t>(texto_do_perfil::semBrancos(textoUsada.value_or(""))).value_or(0);

    std::string nome;
    if (f != FabricanteGpu::outra) {
      for (const auto& [chave, rotulo] : nomes) {
        const bool casa = f == FabricanteGpu::amd     ? texto_do_perfil::contem(chave, "amd") || texto_do_perfil::contem(chave, "ati ")
                          : f == FabricanteGpu::intel ? texto_do_perfil::contem(chave, "intel")
                                                      : texto_do_perfil::contem(chave, "nvidia");
        if (casa) {
          nome = rotulo;
          break;
        }
      }
    }
    if (nome.empty())
      nome = f == FabricanteGpu::amd      ? "AMD Radeon"
             : f == FabricanteGpu::intel  ? "Intel Graphics"
             : f == FabricanteGpu::nvidia ? "NVIDIA"
                                          : "GPU";
    GpuDetectada g;
    g.nome = std::move(nome);
    g.fabricante = f;
    g.vram = total;
    if (total > 0) g.vramLivre = total - usada;
    g.integrada = f == FabricanteGpu::intel || pareceIntegrada(g.nome, total);
    gpus.push_back(std::move(g));
  }
  co_return gpus;
}

base::Tarefa<PerfilDoComputador> AnalisadorDoComputador::analisar(std::string pasta) const {
  PerfilDoComputador p;
  p.sistema = "linux";
  p.appleSilicon = false;
  p.pastaAnalisada = pasta;

  auto lerMem = lerFora("/proc/meminfo");
  const auto meminfo = co_await std::move(lerMem);
  const MemoriaLida mem = lerMeminfo(meminfo.value_or(""));
  p.ramTotal = mem.ramTotal;
  p.ramLivre = mem.ramLivre;

  auto lerCpu = lerFora("/proc/cpuinfo");
  const auto cpuinfo = co_await std::move(lerCpu);
  CpuLida cpu = lerCpuinfo(cpuinfo.value_or(""));
  p.cpu = std::move(cpu.modelo);
  p.nucleosFisicos = cpu.nucleosFisicos;
  p.nucleosLogicos = cpu.nucleosLogicos;
  p.avx2 = cpu.avx2;
  p.avx512 = cpu.avx512;

  std::vector<std::string> smiArgs{"--query-gpu=name,memory.total,memory.free,temperature.gpu",
                                   "--format=csv,noheader,nounits"};
  auto smi = executar_("nvidia-smi", std::move(smiArgs));
  const auto saidaSmi = co_await std::move(smi);
  if (saidaSmi) p.gpus = lerNvidiaSmi(*saidaSmi);
  // nvidia-smi knows more about its cards than sysfs does; don't list them twice.
  auto sysfs = gpusPeloSysfs(!p.gpus.empty());
  auto outras = co_await std::move(sysfs);
  for (auto& g : outras) p.gpus.push_back(std::move(g));

  if (!pasta.empty()) {
    std::vector<std::string> dfArgs{"-Pk", pasta};
    auto df = executar_("df", std::move(dfArgs));
    const auto saidaDf = co_await std::move(df);
    if (saidaDf) p.discoLivre = lerDf(*saidaDf);
  }

  std::vector<std::string> unameArgs{"-m"};
  auto uname = executar_("uname", std::move(unameArgs));
  const auto saidaUname = co_await std::move(uname);
  const std::string_view maquina = texto_do_perfil::semBrancos(saidaUname ? std::string_view(*saidaUname) : std::string_view());
  p.arquitetura = texto_do_perfil::contem(maquina, "aarch64") || texto_do_perfil::contem(maquina, "arm64") ? "arm64" : "x64";
  co_return p;
}

std::string pastaExistenteMaisProxima(const std::string& pasta) {
  namespace fs = std::filesystem;
  fs::path p(pasta);
  std::error_code ec;
  while (!fs::exists(p, ec)) {
    fs::path pai = p.parent_path();
    if (pai == p) break;
    p = std::move(pai);
  }
  return p.string();
}

struct AnalisesDoComputador::EmCurso {
  base::Sinal pronto;
  std::optional<PerfilDoComputador> resultado;
  std::exception_ptr erro;
};

AnalisesDoComputador::AnalisesDoComputador(AnalisadorDoComputador analisador, Ganchos ganchos)
    : analisador_(std::move(analisador)), ganchos_(std::move(ganchos)) {}

base::Tarefa<PerfilDoComputador> AnalisesDoComputador::analisar() {
  std::shared_ptr<EmCurso> emCurso = analiseEmCurso_;
  if (!emCurso) {
    emCurso = std::make_shared<EmCurso>();
    analiseEmCurso_ = emCurso;
    base::disparar(analisarAgora(emCurso), "analisar o computador");
  }
  co_await emCurso->pronto.esperar();
  if (emCurso->erro) std::rethrow_exception(emCurso->erro);
  co_return *emCurso->resultado;
}

base::Tarefa<void> AnalisesDoComputador::analisarAgora(std::shared_ptr<EmCurso> emCurso) {
  const auto pedido = ganchos_.pedidoDoMotorLigado ? ganchos_.pedidoDoMotorLigado() : nullptr;
  analisando_ = true;
  notifyListeners();
  try {
    const std::string modelos = ganchos_.pastaDeModelos ? ganchos_.pastaDeModelos() : std::string();
    auto subir = base::emTrabalhador([modelos] { return pastaExistenteMaisProxima(modelos); });
    std::string pasta = co_await std::move(subir);
    auto medir = analisador_.analisar(std::move(pasta));
    PerfilDoComputador perfil = co_await std::move(medir);
    perfil_ = perfil;
    const auto agora = ganchos_.pedidoDoMotorLigado ? ganchos_.pedidoDoMotorLigado() : nullptr;
    // The loaded model's memory is given back at planning only when that
    // same engine run was using it while we measured.
    pedidoNaAnalise_ = pedido && agora == pedido ? pedido : nullptr;
    emCurso->resultado = std::move(perfil);
  } catch (...) {
    emCurso->erro = std::current_exception();
  }
  analisando_ = false;
  if (analiseEmCurso_ == emCurso) analiseEmCurso_.reset();
  notifyListeners();
  emCurso->pronto.disparar();
}

} // namespace zerezi
