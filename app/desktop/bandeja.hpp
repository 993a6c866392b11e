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

// The menu entries' ids on the tray channel (dbusmenu ids; 0 is the root).
enum ItemDoMenu : std::int32_t {
  abrir = 1,
  conta = 2,
  usoELimites = 3,
  linhaDoUso = 4,
  sair = 5,
  separadorDaConta = 6,
  separadorDoUso = 7,
  separadorDoSair = 8,
};

// The entry's key ("abrir", "conta_info", "uso", "uso_info", "sair"), empty
// for a separator or an unknown id.
std::string chaveDoItem(std::int32_t id);

} // namespace bandeja

class Bandeja {
public:
  static Bandeja& instance();

  // False in a floating chat window's process: there the operations below do
  // nothing and the settings hide the close-to-tray switch.
  static bool suportado();

  // The engine's application endpoint; without it the process's engine is used.
  void usarMensageiro(const motor::Mensageiro& m);

  // The main window started hidden (--segundo-plano).
  bool iniciarOculta = false;

  // Hooks set by the main process before ligar.
  std::function<void()> abrirUso;
  // The close-to-tray setting; absent counts as true.
  std::function<bool()> fecharNaBandejaAtivo;
  std::function<base::Tarefa<bool>()> confirmarSaida;
  // The application's shutdown routine.
  std::function<base::Tarefa<void>()> aoSair;
  // Older name of aoSair, kept while its readers move to suportado().
  std::function<base::Tarefa<void>()>& encerrar = aoSair;

  // Closing the window only raises onWindowClose from now on. Registers the
  // window listener once and turns prevent-close on at every call.
  base::Tarefa<void> prepararFechamento();
  // Sets up the icon and menu when a tray host is present; true when it did.
  base::Tarefa<bool> ligar();
  // Takes new menu lines; redraws the menu when one changed.
  base::Tarefa<void> atualizar(InformacoesDaBandeja informacoes);
  // Shows and focuses the main window.
  base::Tarefa<void> mostrar();
  // Quits after the confirmation: hides, shuts down, removes the icon and
  // destroys the window.
  base::Tarefa<void> sair();
  // The same without the confirmation, for a quit nobody is there to confirm
  // (a logout, a signal); works in every process.
  base::Tarefa<void> sairSemPerguntar();
  // Removes the tray icon.
  base::Tarefa<void> limpar();
  // A close request of the main window: hide (or minimise without a tray), or quit.
  base::Tarefa<void> onWindowClose();
  // A menu entry, by key, was chosen.
  base::Tarefa<void> onTrayMenuItemClick(std::string chave);

  bool ligada() const { return ligada_; }
  bool saindo() const { return saindo_; }
  const InformacoesDaBandeja& informacoes() const { return informacoes_; }

private:
  base::Tarefa<bool> _temIndicador();
  base::Tarefa<void> _ocultarOuMinimizar();
  base::Tarefa<void> _mostrarMinimizada();
  base::Tarefa<void> _desenharMenu();
  base::Tarefa<void> _encerrar();
  base::Tarefa<void> _mostrarEAbrirUso();
  void aoChamado(const std::string& metodo, std::int32_t item);

  bool ligada_ = false;
  bool saindo_ = false;
  bool sairEmCurso_ = false;
  bool ouvindoAJanela_ = false;
  bool ouvindoABandeja_ = false;
  InformacoesDaBandeja informacoes_;
  base::Ouvivel::Id ouvinteDaJanela_ = 0;
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi
