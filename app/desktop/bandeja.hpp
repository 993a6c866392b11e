#pragma once
// The tray icon and its menu (main process only): Abrir; the account line;
// Uso e limites; the usage line; Sair do Zerezi. It also decides what a
// close request of the main window does.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace motor {
class Mensageiro;
}

namespace zerezi {

struct InformacoesDaBandeja {
  std::string linhaDaConta;
  std::string linhaDoUso;  // empty while the usage is unknown
  std::string dica;
  bool operator==(const InformacoesDaBandeja&) const = default;
};

struct UsoDaBandeja {
  bool usoConhecido = false;
  bool ilimitado = false;
  std::int64_t usado = 0;
  std::int64_t limite = 0;
};

namespace bandeja {

std::string mensagemChatsTrabalhando(int quantidade);
InformacoesDaBandeja montarInformacoesDaBandeja(bool conectado, const std::string& email, const std::string& nome,
                                                UsoDaBandeja uso = {});
// 950 → "950"; 250000 → "250,0 mil"; 1500000 → "1,5 mi".
std::string contagemCurta(std::int64_t n);

// The menu entries' ids on the tray channel.
enum ItemDoMenu : std::int32_t { abrir = 1, conta = 2, usoELimites = 3, linhaDoUso = 4, sair = 5 };

} // namespace bandeja

class Bandeja {
public:
  static Bandeja& instance();

  // The engine's application endpoint; without it the process's engine is used.
  void usarMensageiro(const motor::Mensageiro& m);

  // The main window started hidden (--segundo-plano).
  bool iniciarOculta = false;

  // Handlers set by the main process.
  std::function<bool()> fecharNaBandeja;            // absent: true
  std::function<base::Tarefa<bool>()> confirmarSaida;
  std::function<base::Tarefa<void>()> encerrar;
  std::function<void()> abrirUso;

  // A close request of the main window is decided here from now on.
  base::Tarefa<void> prepararFechamento();
  // Sets up the icon and menu when a tray host is present; true when it did.
  base::Tarefa<bool> ligar();
  // Redraws the menu when a line changed.
  base::Tarefa<void> atualizar(InformacoesDaBandeja informacoes);
  // Shows and focuses the main window.
  base::Tarefa<void> mostrar();
  // What a close request does: hide (or minimise without a tray), or quit.
  base::Tarefa<void> aoPedirFechar();
  // Quits after the confirmation: hides, shuts down, removes the icon and
  // destroys the window.
  base::Tarefa<void> sair();
  // The same without the confirmation, for a quit nobody is there to confirm.
  base::Tarefa<void> sairSemPerguntar();

  bool ligada() const { return ligada_; }
  const InformacoesDaBandeja& informacoes() const { return informacoes_; }

private:
  base::Tarefa<bool> _ligar();
  base::Tarefa<void> _mostrarEAbrirUso();
  void aoChamado(const std::string& metodo, std::int32_t item);

  bool ligada_ = false;
  bool saindo_ = false;
  bool preparada_ = false;
  InformacoesDaBandeja informacoes_;
  base::Ouvivel::Id ouvinteDaJanela_ = 0;
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi
