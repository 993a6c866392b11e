#pragma once
// A desktop notification server for tests. It owns org.freedesktop.Notifications
// on a bus and answers from its own thread and main context, so the code under
// test may call it synchronously from the test's main thread. Everything it is
// asked is recorded; every member may be used from the test's thread.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fakes {

struct OpcoesDoServidorDeAvisos {
  std::string nome = "dunst";  // what GetServerInformation answers
  std::string versao = "1.9.2";
  // In-argument signature of org.dunstproject.cmd0.NotificationRemoveFromHistory;
  // empty: the server has no such interface.
  std::string assinaturaDoHistorico = "u";
};

class ServidorDeAvisos {
public:
  using Opcoes = OpcoesDoServidorDeAvisos;
  static Opcoes dunst() { return {}; }
  static Opcoes semHistorico() { return {"notification-daemon", "3.20.0", ""}; }

  // One Notify as received.
  struct Aviso {
    std::string aplicativo;
    std::uint32_t substitui = 0;
    std::string icone;
    std::string resumo;
    std::string corpo;
    std::vector<std::string> acoes;
    std::map<std::string, std::string> dicas;  // values in GVariant text form: "'/a.png'", "true"
    std::int32_t expira = 0;
    std::uint32_t id = 0;  // the id answered; 0 when the call was made to fail
  };

  // Connects to the bus at `endereco` and takes the name; throws std::runtime_error.
  explicit ServidorDeAvisos(const std::string& endereco, Opcoes opcoes = {});
  ~ServidorDeAvisos();
  ServidorDeAvisos(const ServidorDeAvisos&) = delete;
  ServidorDeAvisos& operator=(const ServidorDeAvisos&) = delete;

  std::string nomeUnico() const;
  // The bus went away (the server then stops answering).
  bool desconectado() const;

  // The next `vezes` calls of `metodo` are recorded but answer with an error, doing nothing.
  void falhar(const std::string& metodo, int vezes = 1);
  // The next `vezes` calls of `metodo` take effect but are answered only by liberar().
  void reter(const std::string& metodo, int vezes = 1);
  // Answers every held call, oldest first.
  void liberar();
  std::size_t retidas() const;

  void emitirAcao(std::uint32_t id, const std::string& acao);
  // Also takes it off the server's screen.
  void emitirFechada(std::uint32_t id, std::uint32_t motivo);

  // Method names in the order they arrived (Introspect is answered by GDBus and not seen).
  std::vector<std::string> chamadas() const;
  std::vector<Aviso> avisos() const;
  std::vector<std::uint32_t> fechamentos() const;
  std::vector<std::uint32_t> remocoesDoHistorico() const;
  // Shown and neither closed by a call nor by emitirFechada.
  std::set<std::uint32_t> abertas() const;

  struct Interno;

private:
  std::unique_ptr<Interno> i_;
};

} // namespace fakes
