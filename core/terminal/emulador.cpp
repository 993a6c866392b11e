#include "core/terminal/emulador.hpp"

#include <deque>

namespace zerezi {
namespace {

// Keeps the text of the lines, as a log would: carriage returns rewrite the
// line, escape sequences are skipped.
class EmuladorEmMemoria final : public EmuladorDeTerminal {
public:
  void escrever(std::string_view texto) override {
    for (std::size_t i = 0; i < texto.size(); ++i) {
      const char c = texto[i];
      if (c == '\x1b') {
        i = fimDaSequencia(texto, i);
        continue;
      }
      if (c == '\n') {
        novaLinha();
      } else if (c == '\r') {
        coluna_ = 0;
      } else if (c == '\b') {
        if (coluna_ > 0) --coluna_;
      } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') {
        std::string& l = linhas_.back();
        if (coluna_ < l.size()) l[coluna_] = c;
        else l.push_back(c);
        ++coluna_;
      }
    }
  }
  void limpar() override {
    linhas_.assign(1, std::string());
    coluna_ = 0;
  }
  int colunas() const override { return 80; }
  int linhas() const override { return 24; }
  std::vector<std::string> ultimasLinhas(int n) const override {
    const std::size_t k = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), linhas_.size());
    return {linhas_.end() - static_cast<std::ptrdiff_t>(k), linhas_.end()};
  }

private:
  static constexpr std::size_t kRolagem = 8000;

  void novaLinha() {
    linhas_.emplace_back();
    coluna_ = 0;
    while (linhas_.size() > kRolagem) linhas_.pop_front();
  }
  // CSI sequences end at a final byte; OSC ones at BEL or ST; others take
  // one more byte.
  static std::size_t fimDaSequencia(std::string_view t, std::size_t i) {
    if (i + 1 >= t.size()) return i;
    const char tipo = t[i + 1];
    if (tipo == '[') {
      std::size_t j = i + 2;
      while (j < t.size() && !(t[j] >= 0x40 && t[j] <= 0x7e)) ++j;
      return j;
    }
    if (tipo == ']') {
      for (std::size_t j = i + 2; j < t.size(); ++j) {
        if (t[j] == '\a') return j;
        if (t[j] == '\x1b' && j + 1 < t.size() && t[j + 1] == '\\') return j + 1;
      }
      return t.size() - 1;
    }
    return i + 1;
  }

  std::deque<std::string> linhas_{1};
  std::size_t coluna_ = 0;
};

FabricaDeEmulador& fabrica() {
  static FabricaDeEmulador f;
  return f;
}

} // namespace

void definirFabricaDeEmulador(FabricaDeEmulador f) { fabrica() = std::move(f); }

std::unique_ptr<EmuladorDeTerminal> novoEmulador() {
  if (fabrica()) return fabrica()();
  return novoEmuladorEmMemoria();
}

std::unique_ptr<EmuladorDeTerminal> novoEmuladorEmMemoria() { return std::make_unique<EmuladorEmMemoria>(); }

} // namespace zerezi
