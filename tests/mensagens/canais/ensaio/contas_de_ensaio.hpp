#pragma once
// The hand-trial service's accounts: every e-mail signs in an account of its
// own. The first to sign in takes the sample account (staff, with the
// teams, the inbox and the pages' data); each later one gets a new account
// the team service knows, so that it can be invited and join. Kept in a
// file of the folder the service is given, so a restart keeps who is who.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace ensaio {

struct ContaDeEnsaio {
  std::string email;
  std::string chave;
  std::string id;
  std::string nome;
};

class ContasDeEnsaio {
public:
  static constexpr const char* kChaveDaAmostra = "chave-da-conta";
  static constexpr const char* kIdDaAmostra = "u1";

  // Serves /zu/auth/signin, /zu/auth/signup and GET /zu/me from now on;
  // `arquivo` keeps the accounts (read now when it exists).
  ContasDeEnsaio(fakes::ServicoDeConta& servico, std::string arquivo);

  // Called with each account as it is made or read back (the sample one too).
  std::function<void(const ContaDeEnsaio&, bool daAmostra)> aoTerConta;
  // Tells aoTerConta of the accounts read from the file.
  void anunciarSalvas();

  const std::vector<ContaDeEnsaio>& contas() const { return contas_; }
  // The user object of /zu/me and of a session's answer.
  nlohmann::json usuario(const ContaDeEnsaio& c) const;

private:
  ContaDeEnsaio& entrar(const std::string& email);
  void gravar() const;

  std::string arquivo_;
  std::vector<ContaDeEnsaio> contas_;
  int proximo_ = 10;
};

// A normalised e-mail: trimmed, lower case; empty when it is none.
std::string emailNormalizado(const std::string& email);

} // namespace ensaio
