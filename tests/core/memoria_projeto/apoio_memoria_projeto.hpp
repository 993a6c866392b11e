#pragma once
// A project's memory in a real git repository, reached two ways: a folder
// of this computer, and the same kind of folder on an OpenSSH server of the
// test's own through its SFTP channel. The files land on this disk either
// way, so a test sets them up and looks at them directly.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "core/memoria_projeto/memoria_projeto.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace teste {
class ServidorSshDeTeste;
}

namespace zerezi {
class ClienteSsh;
}

namespace zerezi::teste_memoria {

enum class Lugar { local, ssh };
std::string nomeDoLugar(const ::testing::TestParamInfo<Lugar>& info);

inline constexpr const char* kConta = "pessoa@exemplo.com";
// 2026-03-07T10:09:05.123Z.
inline constexpr std::int64_t kAgora = 1772878145123000;

// What a task ended with: "ok" or the message it failed with.
template <typename T>
std::string desfecho(base::Tarefa<T> tarefa) {
  try {
    base::rodar(std::move(tarefa));
    return "ok";
  } catch (const std::exception& e) {
    return e.what();
  }
}

// A task started on the loop, whose end the test waits for.
struct Acompanhamento {
  bool pronto = false;
  std::string desfecho;
};
std::shared_ptr<Acompanhamento> acompanhar(base::Tarefa<void> tarefa);

// The lower-case SHA-256 of the bytes, as the real sha256sum prints it.
std::string sha256sum(const std::string& bytes);

class MemoriaNoProjeto : public teste_governanca::ComPermissoes, public ::testing::WithParamInterface<Lugar> {
protected:
  void SetUp() override;
  void TearDown() override;

  bool ssh() const { return GetParam() == Lugar::ssh; }
  std::unique_ptr<MemoriaProjeto> memoria(const std::string& conta = kConta);
  std::unique_ptr<MemoriaProjeto> memoriaDe(const Projeto& projeto, ClienteSftp* sftp,
                                            const std::string& conta = kConta);
  // Runs the work inside a write scope of the project, as the session does.
  base::Tarefa<void> escrevendo(std::function<base::Tarefa<void>()> corpo);
  base::Tarefa<void> aplicar(MemoriaProjeto& m, const PropostaMemoriaProjeto& proposta);

  std::string caminho(const std::string& relativo) const { return raiz_ + "/" + relativo; }
  void escrever(const std::string& relativo, const std::string& bytes) const;
  std::optional<std::string> conteudo(const std::string& relativo) const;

  std::string base_;
  std::string raiz_;
  Projeto projeto_;
  bool valido_ = true;
  std::unique_ptr<::teste::ServidorSshDeTeste> servidor_;
  std::shared_ptr<ClienteSsh> ssh_;
  std::unique_ptr<ClienteSftp> canal_;
};

} // namespace zerezi::teste_memoria
