#pragma once
// A small computer for the phone's tests: it listens on 127.0.0.1, answers
// pairing and hellos with the bridge's own seals, and streams chat pieces.
// It runs on its own thread with blocking sockets, one connection at a time.
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ia_local/ponte/ponte_celular.hpp"
#include "ia_local/ponte/ponte_cripto.hpp"

namespace teste_ponte {

// The phone side's secret store, in memory, under the same suffixed names.
class CofreNaMemoria : public zerezi::CofreDoSistema {
public:
  explicit CofreNaMemoria(std::map<std::string, std::string>* guardado,
                          std::function<std::optional<std::string>()> conta = {})
      : CofreDoSistema(std::move(conta)), guardado_(guardado) {}
  base::Tarefa<std::optional<std::string>> ler(std::string nome) override;
  base::Tarefa<void> gravar(std::string nome, std::string valor) override;
  base::Tarefa<void> apagar(std::string nome) override;

private:
  std::map<std::string, std::string>* guardado_;
};

class PcDeTeste {
public:
  PcDeTeste();
  ~PcDeTeste();

  std::string convite(std::int64_t validoAte = 0) const;
  std::string endereco() const { return "127.0.0.1:" + std::to_string(porta); }

  std::string pc = "pc-de-teste-7";
  zerezi::ParDaPonte par;
  std::string segredo;
  int porta = 0;

  // Behaviour, set before the phone connects.
  std::string recusarPareamento;
  std::string recusarOla;
  std::string nomeNaResposta = "  Estúdio  ";
  std::string modelo = "qwen-teste";
  int pedacos = 3;
  // Answers chats with pieces but holds back "fim" until cancelled.
  bool segurarChat = false;
  // Closes the connection right after the pieces of a chat.
  bool cairAposPedacos = false;
  // Answers chats with this "erro" (its `tipo` and `st`) before any piece.
  std::optional<std::pair<std::string, int>> erroNoChat;

  // What it saw.
  std::string nomeDoAparelho() const;
  std::vector<std::string> opsRecebidas() const;
  std::vector<std::string> idsCancelados() const;
  int conexoes() const { return conexoes_; }
  // Waits (on the test's thread) until a "cancelar" arrived; false after 10 s.
  bool esperarCancelamento();

private:
  void rodar();
  void atender(int fd);

  int escuta_ = -1;
  std::atomic<bool> parar_{false};
  std::atomic<int> conexoes_{0};
  std::thread fio_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::string ap_;
  std::string publicaDoAparelho_;
  std::string nomeDoAparelho_;
  std::vector<std::string> ops_;
  std::vector<std::string> cancelados_;
};

// True when the bridge's seals and lines are there to test against.
bool ponteCompleta();

} // namespace teste_ponte
