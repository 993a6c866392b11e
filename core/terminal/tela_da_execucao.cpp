#include "core/terminal/tela_da_execucao.hpp"

#include "core/terminal/comando_no_terminal.hpp"

namespace zerezi {

namespace {

// Whether `resto` is a proper beginning of `texto`.
bool comecoDe(std::string_view texto, std::string_view resto) {
  return !texto.empty() && resto.size() < texto.size() && texto.substr(0, resto.size()) == resto;
}

} // namespace

void OcultadorDaExecucao::esperar(std::string prefixo, const std::string& id) {
  prefixo_ = std::move(prefixo);
  sufixo_ = comandoDaMarca(id);
  marca_ = "[zerezi id=" + id + " rc=";
  retido_.clear();
  ativo_ = true;
}

// The marker line as the terminal prints it, "\r\n[zerezi id=<id> rc=<n>]\r\n",
// starting at `i`; `fim` is where it ends.
OcultadorDaExecucao::Achado OcultadorDaExecucao::marcaEm(const std::string& b, std::size_t i, std::size_t& fim) const {
  std::size_t j = i;
  if (j < b.size() && b[j] == '\r') ++j;
  if (j < b.size() && b[j] == '\n') ++j;
  const std::string_view resto = std::string_view(b).substr(j);
  if (resto.size() < marca_.size()) return (j == b.size() || comecoDe(marca_, resto)) ? Achado::parcial : Achado::nada;
  if (resto.substr(0, marca_.size()) != marca_) return Achado::nada;
  j += marca_.size();
  if (j < b.size() && b[j] == '-') ++j;
  const std::size_t digitos = j;
  while (j < b.size() && b[j] >= '0' && b[j] <= '9') ++j;
  if (j == b.size()) return Achado::parcial;
  if (j == digitos || b[j] != ']') return Achado::nada;
  ++j;
  if (j == b.size()) return Achado::parcial;
  if (b[j] == '\r') ++j;
  if (j == b.size()) return Achado::parcial;
  if (b[j] == '\n') ++j;
  fim = j;
  return Achado::inteiro;
}

std::string OcultadorDaExecucao::filtrar(std::string_view texto) {
  if (!ativo_) return std::string(texto);
  std::string b = std::move(retido_);
  retido_.clear();
  b.append(texto);
  std::string r;
  r.reserve(b.size());
  std::size_t i = 0;
  const auto pular = [&](std::string& quem) {
    if (quem.empty()) return 0;
    const std::string_view resto = std::string_view(b).substr(i);
    if (resto.substr(0, quem.size()) == quem) {
      i += quem.size();
      quem.clear();
      return 1;
    }
    return comecoDe(quem, resto) ? -1 : 0;
  };
  while (i < b.size()) {
    const char c = b[i];
    // Only a marker after the echoed line ends the run, as only that one
    // counts for the capture: a job's output that forges it earlier shows.
    if (sufixo_.empty() && (c == '\r' || c == '\n' || c == '[')) {
      std::size_t fim = 0;
      const Achado a = marcaEm(b, i, fim);
      if (a == Achado::inteiro) {
        ativo_ = false;
        r.append(b, fim, std::string::npos);
        return r;
      }
      if (a == Achado::parcial) {
        retido_ = b.substr(i);
        return r;
      }
    }
    // The echo: the prefix before the command, "; " or " " and the marker
    // command after it.
    if ((!prefixo_.empty() && c == prefixo_.front()) || (!sufixo_.empty() && (c == ';' || c == ' ' || c == 'p'))) {
      int p = prefixo_.empty() ? 0 : pular(prefixo_);
      if (p == 0 && !sufixo_.empty()) {
        for (std::string antes : {"; ", " ", ""}) {
          std::string inteiro = antes + sufixo_;
          const int s = pular(inteiro);
          if (s == 1) sufixo_.clear();
          if (s != 0) {
            p = s;
            break;
          }
        }
      }
      if (p == 1) continue;
      if (p == -1) {
        retido_ = b.substr(i);
        return r;
      }
    }
    r += c;
    ++i;
  }
  return r;
}

} // namespace zerezi
