// The pure pieces of command tasks: the wrapper script, shell quoting, the
// unit's command line and the readings of `ps` listings.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include <glib.h>

#include "base/texto.hpp"
#include "core/tarefas/isolamento_tarefa.hpp"
#include "core/tarefas/tarefas.hpp"

namespace zerezi::tarefas {
namespace {

struct LinhaDoPs {
  long long pid = 0;
  long long pai = 0;
  std::string valor;
};

bool arvoreInteiro(std::string_view s, long long& v) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

// Lines of at least `campos` fields whose pid and parent are integers and
// the pid above 0; a later line of the same pid replaces the earlier.
std::vector<LinhaDoPs> arvoreLinhas(const std::string& listagem, std::size_t campos,
                                    const std::function<bool(const std::string&)>& valorValido = {}) {
  std::vector<LinhaDoPs> linhas;
  std::map<long long, std::size_t> onde;
  std::size_t i = 0;
  while (i < listagem.size()) {
    std::size_t fim = listagem.find_first_of("\r\n", i);
    if (fim == std::string::npos) fim = listagem.size();
    std::vector<std::string_view> partes;
    std::string_view linha(listagem.data() + i, fim - i);
    std::size_t j = 0;
    while (j < linha.size()) {
      while (j < linha.size() && std::isspace(static_cast<unsigned char>(linha[j]))) ++j;
      std::size_t k = j;
      while (k < linha.size() && !std::isspace(static_cast<unsigned char>(linha[k]))) ++k;
      if (k > j) partes.push_back(linha.substr(j, k - j));
      j = k;
    }
    i = fim + 1;
    LinhaDoPs l;
    if (partes.size() < campos || !arvoreInteiro(partes[0], l.pid) || !arvoreInteiro(partes[1], l.pai) || l.pid <= 0)
      continue;
    if (campos > 2) l.valor = std::string(partes[2]);
    if (valorValido && !valorValido(l.valor)) continue;
    if (auto it = onde.find(l.pid); it != onde.end()) {
      linhas[it->second] = l;
    } else {
      onde[l.pid] = linhas.size();
      linhas.push_back(l);
    }
  }
  return linhas;
}

// Depth first from the root, each pid once, children before parents.
void arvoreCaminhar(const std::vector<LinhaDoPs>& linhas, long long raiz,
                    const std::function<void(long long)>& visitar) {
  std::map<long long, std::vector<long long>> filhos;
  for (const auto& l : linhas) filhos[l.pai].push_back(l.pid);
  std::set<long long> vistos;
  std::function<void(long long)> descer = [&](long long pid) {
    if (!vistos.insert(pid).second) return;
    if (auto it = filhos.find(pid); it != filhos.end())
      for (long long f : it->second) descer(f);
    visitar(pid);
  };
  descer(raiz);
}

double arvoreDecimal(std::string s) {
  std::replace(s.begin(), s.end(), ',', '.');
  // g_ascii_strtod: the point just put in must be read whatever the locale.
  char* fim = nullptr;
  errno = 0;
  const double v = g_ascii_strtod(s.c_str(), &fim);
  return !s.empty() && fim == s.c_str() + s.size() && errno != ERANGE ? v : NAN;
}

} // namespace

std::string _literalShell(const std::string& texto) {
  std::string r = "'";
  for (char c : texto) r += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
  return r + "'";
}

std::string scriptRunSh(const std::string& comandoSh, const std::string& saidaLog, const std::string& codigoSaida) {
  const std::string c = _literalShell(comandoSh), o = _literalShell(saidaLog), e = _literalShell(codigoSaida),
                    tmp = _literalShell(codigoSaida + ".tmp");
  return "#!/bin/sh\n/bin/sh " + c + " >> " + o + " 2>&1\nzerezi_rc=$?\nprintf '%s\\n' \"$zerezi_rc\" > " + tmp +
         "\nmv -f " + tmp + " " + e + "\nexit \"$zerezi_rc\"\n";
}

std::vector<long long> pidsParaEncerrar(const std::string& listagem, long long raiz) {
  std::vector<long long> r;
  arvoreCaminhar(arvoreLinhas(listagem, 2), raiz, [&](long long pid) { r.push_back(pid); });
  return r;
}

long long processosArvoreUnix(const std::string& listagem, long long raiz) {
  long long n = 0;
  arvoreCaminhar(arvoreLinhas(listagem, 2), raiz, [&](long long) { ++n; });
  return n;
}

long long memoriaArvoreUnixBytes(const std::string& listagem, long long raiz) {
  std::map<long long, long long> rss;
  const auto linhas = arvoreLinhas(listagem, 3, [](const std::string& v) {
    long long n = 0;
    return arvoreInteiro(v, n);
  });
  for (const auto& l : linhas) {
    long long v = 0;
    arvoreInteiro(l.valor, v);
    rss[l.pid] = std::max(0LL, v) * 1024;
  }
  long long soma = 0;
  arvoreCaminhar(linhas, raiz, [&](long long pid) { soma += rss.count(pid) ? rss[pid] : 0; });
  return soma;
}

double cpuArvorePercentual(const std::string& listagem, long long raiz, int processadores) {
  const auto linhas =
      arvoreLinhas(listagem, 3, [](const std::string& v) { return !std::isnan(arvoreDecimal(v)); });
  std::map<long long, double> cpu;
  for (const auto& l : linhas) cpu[l.pid] = std::max(0.0, arvoreDecimal(l.valor));
  double soma = 0;
  arvoreCaminhar(linhas, raiz, [&](long long pid) { soma += cpu.count(pid) ? cpu[pid] : 0.0; });
  return std::clamp(soma / (processadores > 0 ? processadores : 1), 0.0, 100.0);
}

isolamento_tarefa::PedidoSystemdRun pedidoSystemdRun(const std::string& id, const std::string& pasta,
                                                    const LimitesTarefaLonga& limites, bool semRede,
                                                    const std::string& runSh, int processadores) {
  auto paraInt = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())); };
  return {.cpuPercentual = paraInt(limites.cpuPercentual),
          .script = runSh,
          .memoriaMb = paraInt(limites.memoriaMb),
          .nice = paraInt(limites.nice),
          .pastaDeTrabalho = pasta,
          .nucleos = processadores,
          .processosPorTarefa = paraInt(limites.processosPorTarefa),
          .rede = semRede ? isolamento_tarefa::PoliticaRedeMissao::semRede
                          : isolamento_tarefa::PoliticaRedeMissao::conformePermissoes,
          .unidade = "zerezi-task-" + id};
}

} // namespace zerezi::tarefas
