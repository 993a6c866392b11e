#include "app/desktop/diagnostico_de_travamento.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <set>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/desktop/relato_automatico.hpp"
#include "base/regex.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "base/vigia_de_travamento.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/emulador.hpp"
#include "core/terminal/terminal.hpp"

namespace zerezi {

namespace {

// The snapshot's keys in the order the line shows them; others follow.
constexpr std::array kOrdemDoRetrato{"gerando", "mensagens", "cartoes", "maior_tokens", "conversas"};

std::string textoDoValorNoRetrato(const nlohmann::json& v) {
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

std::vector<std::pair<std::string, std::string>> retratoDoTravamento(const nlohmann::json& r) {
  std::vector<std::pair<std::string, std::string>> saida;
  if (!r.is_object()) return saida;
  for (const char* chave : kOrdemDoRetrato)
    if (auto it = r.find(chave); it != r.end()) saida.emplace_back(chave, textoDoValorNoRetrato(*it));
  for (auto it = r.begin(); it != r.end(); ++it) {
    if (std::find(kOrdemDoRetrato.begin(), kOrdemDoRetrato.end(), it.key()) != kOrdemDoRetrato.end()) continue;
    saida.emplace_back(it.key(), textoDoValorNoRetrato(*it));
  }
  return saida;
}

std::int64_t memoriaResidenteEmMb() {
  std::ifstream f("/proc/self/statm");
  long long total = 0, residentes = 0;
  if (!(f >> total >> residentes)) return 0;
  const long pagina = sysconf(_SC_PAGESIZE);
  if (pagina <= 0 || residentes < 0) return 0;
  return static_cast<std::int64_t>(residentes) * pagina / 1048576;
}

const std::set<std::string, std::less<>>& comandosConhecidosDoTravamento() {
  static const std::set<std::string, std::less<>> c{
      "npm", "npx", "pnpm", "yarn", "node", "deno", "bun", "git", "gh", "python", "python3", "py", "pip", "pip3",
      "uv", "pytest", "flutter", "dart", "cargo", "rustc", "go", "java", "javac", "mvn", "gradle", "gradlew",
      "dotnet", "msbuild", "cmake", "make", "ninja", "gcc", "g++", "clang", "cl", "docker", "kubectl", "ssh",
      "scp", "rsync", "curl", "wget", "cat", "type", "ls", "dir", "find", "grep", "rg", "findstr", "tail", "head",
      "echo", "php", "composer", "ruby", "bundle", "rails", "tsc", "eslint", "prettier", "vite", "next", "jest",
      "vitest", "powershell", "pwsh", "cmd", "bash", "sh", "zsh", "get-childitem", "get-content",
      "select-string", "copy-item", "remove-item", "invoke-webrequest", "tar", "zip", "unzip", "sqlite3", "psql",
      "mysql", "adb", "xcodebuild"};
  return c;
}

} // namespace

std::string Travamento::onde() const {
  return 2 * piorMontagemMs < atraso.count() ? "fora_do_quadro" : "quadro";
}

bool Travamento::indicaTravamento() const {
  return !(vida == "inactive" && quadros != 0 && piorMontagemMs < 2000 && piorDesenhoMs < 2000);
}

std::string Travamento::resumo() const {
  std::string r = "tela parada " + std::to_string(atraso.count()) + " ms · onde=" + onde();
  r += " etapa=" + (etapa.empty() ? std::string("-") : etapa);
  if (etapaAposMs) r += "@" + std::to_string(*etapaAposMs) + "ms";
  r += " quadros=" + std::to_string(quadros);
  r += " vida=" + (vida.empty() ? std::string("-") : vida);
  r += " mont=" + std::to_string(piorMontagemMs) + " des=" + std::to_string(piorDesenhoMs) + " ";
  for (std::size_t i = 0; i < retrato.size(); ++i) {
    if (i) r += ' ';
    r += retrato[i].first + "=" + retrato[i].second;
  }
  r += " mem=" + std::to_string(memoriaMb) + " a11y=" + (acessibilidade ? "1" : "0");
  r += " term=" + std::to_string(terminais) + " cmd=" + (programa.empty() ? std::string("-") : programa);
  r += " rolagem_max=" + std::to_string(maiorRolagem) + " esperando_tela=" + std::to_string(esperandoTela) +
       " omitidos_tela=" + std::to_string(omitidosTela);
  return r;
}

std::string DiagnosticoDeTravamento::nomeDoPrograma(std::string_view comando) {
  static const base::Regex pasta(R"(^(?:Set-Location -LiteralPath '(?:[^']|'')*';|cd -- '(?:[^']|'"'"')*' &&)\s*)");
  static const base::Regex separadores(R"([\s;|&]+)");
  std::string c = base::aparar(comando);
  c = base::aparar(pasta.substituir(c, "", base::Ocorrencias::primeira));
  if (c.empty()) return {};
  std::string palavra = c;
  if (auto m = separadores.buscar(c)) palavra = c.substr(0, m->inicio());
  if (!palavra.empty() && (palavra.front() == '"' || palavra.front() == '\'')) palavra.erase(0, 1);
  if (!palavra.empty() && (palavra.back() == '"' || palavra.back() == '\'')) palavra.pop_back();
  if (auto barra = palavra.find_last_of("/\\"); barra != std::string::npos) palavra.erase(0, barra + 1);
  std::string nome = base::minusculasAscii(palavra);
  for (std::string_view fim : {".exe", ".cmd", ".bat", ".ps1"}) {
    if (nome.ends_with(fim)) {
      nome.erase(nome.size() - fim.size());
      break;
    }
  }
  return comandosConhecidosDoTravamento().count(nome) ? nome : "outro";
}

Travamento DiagnosticoDeTravamento::diagnostico(const LacunaDoLaco& l) {
  Travamento t;
  t.atraso = l.atraso;
  t.etapa = l.etapa;
  t.etapaAposMs = l.etapaAposMs;
  t.quadros = l.quadros;
  t.vida = l.vida;
  t.piorMontagemMs = l.piorMontagemMs;
  t.piorDesenhoMs = l.piorDesenhoMs;
  try {
    for (Terminal* term : Terminais::instance().todos()) {
      ++t.terminais;
      t.maiorRolagem = std::max(t.maiorRolagem, term->emulador().linhas());
      t.esperandoTela += static_cast<std::int64_t>(term->pendentesNaTela());
      t.omitidosTela += static_cast<std::int64_t>(term->descartadosDaTela());
      if (t.programa.empty() && term->capturando()) t.programa = nomeDoPrograma(term->ultimoComando.value_or(""));
    }
  } catch (...) {
  }
  t.memoriaMb = memoriaResidenteEmMb();
  auto& vigia = VigiaDeTravamento::instance();
  try {
    t.acessibilidade = vigia.acessibilidade && vigia.acessibilidade();
  } catch (...) {
    t.acessibilidade = false;
  }
  try {
    if (vigia.retrato) t.retrato = retratoDoTravamento(vigia.retrato());
  } catch (...) {
    t.retrato.clear();
  }
  return t;
}

void DiagnosticoDeTravamento::relatar(const Travamento& t) {
  if (!t.indicaTravamento()) return;
  ++travamentos_;
  maiorAtraso_ = std::max(maiorAtraso_, t.atraso);
  if (t.atraso > VigiaDeTravamento::kTravamento) {
    try {
      base::disparar(Tarefas::instance().protegerPcPorTravamento(), "proteger o computador");
    } catch (...) {
    }
  }
  if (relatados_ >= kRelatosPorExecucao) return;
  ++relatados_;
  RelatoAutomatico::contar(t.resumo(), "", t.onde(), "ui_travada");
}

void DiagnosticoDeTravamento::ligar() {
  VigiaDeTravamento::instance().aoRelatar = [](const LacunaDoLaco& l) { relatar(diagnostico(l)); };
}

} // namespace zerezi
