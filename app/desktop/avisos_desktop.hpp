#pragma once
// Notices with the sender's picture, shown by the desktop host over its
// channel. The host owns what is on screen; this side owns which notice is
// current for each id and what its click does.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"

namespace motor {
class CanalDeMetodo;
class Mensageiro;
struct Resposta;
} // namespace motor

namespace base {
class Sinal;
}

namespace zerezi {

class AvisosDesktop {
public:
  static AvisosDesktop& instance();
  ~AvisosDesktop();

  // The engine's endpoint the host's channel is reached through.
  void usarMensageiro(const motor::Mensageiro& m);

  // True when the host showed it, or when a newer request for the id (or a
  // limparTudo) superseded this one first; false when the host refused it or
  // cannot show notices with a picture. `imagem` is an absolute path.
  base::Tarefa<bool> mostrar(std::function<void()> tocar, std::int64_t id, std::string imagem, std::string texto,
                             std::string titulo);
  base::Tarefa<void> limpar(std::int64_t id);
  base::Tarefa<void> limparTudo();

  std::size_t atuais() const { return atuais_.size(); }

private:
  struct Entrada {
    std::string marca;
    std::function<void()> tocar;
  };

  Entrada* _entrada(std::int64_t id);
  bool _atual(std::int64_t id, const std::string& marca, std::uint64_t geracao);
  void _apagar(std::int64_t id);
  void _instalar();
  base::Tarefa<motor::Resposta> _chamar(std::string metodo, std::int64_t id, const std::string* marca,
                                        std::uint64_t geracao, std::string imagem, std::string texto,
                                        std::string titulo);
  base::Tarefa<void> _limparNoHost(std::vector<std::int64_t> ids, bool conta);

  std::unique_ptr<motor::CanalDeMetodo> canal_;
  bool instalado_ = false;
  std::uint64_t geracao_ = 0;
  std::vector<std::pair<std::int64_t, Entrada>> atuais_; // insertion order
  std::shared_ptr<base::Sinal> fila_; // fired when the last queued call ended
};

} // namespace zerezi
