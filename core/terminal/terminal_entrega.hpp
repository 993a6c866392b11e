#pragma once
// Paced delivery of shell output to a terminal screen: one batch per 16 ms
// frame, at most 262144 units a batch, the middle of a flood dropped with a
// notice, and absurdly long screen lines cut. Lengths count UTF-16 units.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace zerezi {

class CortadorDeLinhaLonga {
public:
  static constexpr std::size_t kLimite = 4000;

  // The chunk with every screen line past 4000 units cut; a line still being
  // cut at the end carries over, and its notice comes when it ends.
  std::string filtrar(std::string_view texto);
  void reiniciar() {
    linha_ = 0;
    omitidos_ = 0;
    cortando_ = false;
  }

private:
  std::size_t linha_ = 0;
  std::size_t omitidos_ = 0;
  bool cortando_ = false;
};

class EntregaAoTerminal {
public:
  static constexpr unsigned kTiqueMs = 16;
  static constexpr std::size_t kPorTique = 262144;
  static constexpr std::size_t kEnchente = 2097152;
  static constexpr std::size_t kAposEnchente = 1048576;

  explicit EntregaAoTerminal(std::function<void(std::string_view)> escrever);
  ~EntregaAoTerminal();
  EntregaAoTerminal(const EntregaAoTerminal&) = delete;
  EntregaAoTerminal& operator=(const EntregaAoTerminal&) = delete;

  void receber(std::string_view texto);
  // Writes everything pending now.
  void descarregar();
  // Drops everything pending; the dropped count is not touched.
  void descartar();

  std::size_t pendentes() const { return pendentes_; }
  std::size_t descartados() const { return descartados_; }

private:
  struct Pedaco {
    std::string texto;
    std::size_t unidades = 0;
    // An earlier flood notice: dropping it again drops no output.
    bool aviso = false;
  };
  static int aoTique(void* dado);
  void tique();
  void agendar();
  void cancelar();
  void cortarMiolo();

  std::function<void(std::string_view)> escrever_;
  std::deque<Pedaco> fila_;
  std::size_t pendentes_ = 0;
  std::size_t descartados_ = 0;
  unsigned relogio_ = 0;
  CortadorDeLinhaLonga cortador_;
};

} // namespace zerezi
