#include "core/inteligencia/observacao_ide.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/texto.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"

namespace zerezi {
namespace {

std::string observacaoBarras(std::string_view caminho) {
  std::string r(caminho);
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

std::string observacaoNome(std::string_view caminho) {
  const std::string c = observacaoBarras(caminho);
  const auto barra = c.find_last_of('/');
  return barra == std::string::npos ? c : c.substr(barra + 1);
}

// A POSIX single-quoted word: each ' inside becomes '"'"'.
std::string observacaoAspas(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
  return r + "'";
}

} // namespace

namespace observacao {

bool relativoSeguro(std::string_view caminho) {
  if (caminho.empty() || caminho.front() == '/' || caminho.find('\0') != std::string_view::npos) return false;
  if (caminho.size() >= 3 && std::isalpha(static_cast<unsigned char>(caminho[0])) && caminho[1] == ':' &&
      caminho[2] == '/')
    return false;
  std::size_t i = 0;
  for (;;) {
    const auto j = caminho.find('/', i);
    const auto parte = caminho.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
    if (parte.empty() || parte == "..") return false;
    if (j == std::string_view::npos) return true;
    i = j + 1;
  }
}

std::string extensao(std::string_view caminho) {
  const std::string nome = observacaoNome(caminho);
  const auto ponto = nome.find_last_of('.');
  return ponto == std::string::npos ? std::string() : base::minusculasAscii(nome.substr(ponto + 1));
}

} // namespace observacao

const ExecucaoDaTarefa* execucaoObservadaDaConversa(const std::vector<Message>& mensagens,
                                                    const std::string& conversaId) {
  for (auto it = mensagens.rbegin(); it != mensagens.rend(); ++it)
    if (it->conversationId == conversaId && it->role == "assistant" && it->execucao) return &*it->execucao;
  return nullptr;
}

std::vector<MudancaObservada> mudancasObservadasDaConversa(const std::vector<Message>& mensagens,
                                                           const std::string& conversaId) {
  std::vector<MudancaObservada> r;
  const ExecucaoDaTarefa* execucao = execucaoObservadaDaConversa(mensagens, conversaId);
  if (!execucao) return r;
  std::set<std::string> vistos;
  for (const auto& entrada : execucao->mudancasNaArea) {
    const auto tab = entrada.find('\t');
    if (tab == std::string::npos || entrada.find('\t', tab + 1) != std::string::npos) continue;
    const std::string caminho = base::aparar(observacaoBarras(entrada.substr(tab + 1)));
    if (!observacao::relativoSeguro(caminho)) continue;
    // The first entry of a path wins, even one skipped below.
    if (!vistos.insert(caminho).second) continue;
    const std::string status = base::aparar(entrada.substr(0, tab));
    TipoMudancaObservada tipo;
    if (status == "A" || status == "a") tipo = TipoMudancaObservada::adicionada;
    else if (status == "M" || status == "m") tipo = TipoMudancaObservada::modificada;
    else if (status == "D" || status == "d") tipo = TipoMudancaObservada::removida;
    else continue;
    r.push_back({caminho, tipo});
  }
  return r;
}

bool arquivoExecutavelNoZerezi(std::string_view caminho) {
  static const std::set<std::string> executaveis{"dart", "py", "js",  "mjs", "cjs", "sh",  "bash",
                                                 "zsh",  "ps1", "rb", "php", "go",  "java"};
  return executaveis.contains(observacao::extensao(caminho));
}

bool arquivoDeTesteNoZerezi(std::string_view caminho) {
  if (!arquivoExecutavelNoZerezi(caminho)) return false;
  const std::string nome = base::minusculasAscii(observacaoNome(caminho));
  for (const char* marca : {"_test.", ".test.", "_spec.", ".spec."})
    if (nome.find(marca) != std::string::npos) return true;
  return nome.starts_with("test_");
}

std::optional<std::string> comandoContextualDoArquivo(std::string_view caminho, bool teste) {
  const std::string c = base::aparar(observacaoBarras(caminho));
  if (!observacao::relativoSeguro(c) || !arquivoExecutavelNoZerezi(c)) return std::nullopt;
  if (teste && !arquivoDeTesteNoZerezi(c)) return std::nullopt;
  const std::string q = observacaoAspas(c);
  const std::string e = observacao::extensao(c);
  if (e == "dart") return (teste ? "dart test " : "dart run ") + q;
  if (e == "py") return (teste ? "python -m pytest " : "python ") + q;
  if (e == "js" || e == "mjs" || e == "cjs") return (teste ? "node --test " : "node ") + q;
  if (e == "sh" || e == "bash" || e == "zsh") return "bash " + q;
  if (e == "ps1") return "pwsh -NoProfile -File " + q;
  if (e == "rb") return "ruby " + q;
  if (e == "php") return "php " + q;
  if (e == "go") return (teste ? "go test " : "go run ") + q;
  return "java " + q;
}

std::vector<std::size_t> ocorrenciasNoTexto(std::string_view texto, std::string_view termo) {
  std::vector<std::size_t> r;
  const std::string t = base::minusculasAscii(base::aparar(termo));
  if (t.empty()) return r;
  const std::string s = base::minusculasAscii(texto);
  std::size_t i = 0;
  while (i + t.size() <= s.size()) {
    const auto achado = s.find(t, i);
    if (achado == std::string::npos) break;
    r.push_back(achado);
    i = achado + t.size();
  }
  return r;
}

} // namespace zerezi
