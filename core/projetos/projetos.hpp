#pragma once
// The project registry: known and recent projects and the current one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

enum class OndeMora { local, ssh, rede };

struct Projeto {
  std::string nome;
  std::string caminho;
  OndeMora onde = OndeMora::local;
  std::string host;
  std::string usuario;
  int porta = 22;
  std::string dono;
  std::string chave;   // private-key file path
  std::string apelido;
};

class Projetos : public base::Ouvivel {
public:
  static Projetos& instance();

  std::vector<Projeto> recentes;
  std::optional<Projeto> atual;

  base::Tarefa<void> carregar();
  base::Tarefa<void> conferirPastas();
  base::Tarefa<void> fechar();
  std::optional<Projeto> porNome(const std::string& nome) const;
  base::Tarefa<void> substituirRecentes(std::vector<Projeto> lista);
  base::Tarefa<void> esquecer(Projeto projeto);
  base::Tarefa<void> irPara(std::string nome);
};

} // namespace zerezi
