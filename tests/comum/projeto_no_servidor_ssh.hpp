#pragma once
// An SSH project of this computer on the test's own OpenSSH server.
#include <string>

#include "core/projetos/projetos.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"

namespace teste {

inline zerezi::Projeto projetoNoServidorSsh(const ServidorSshDeTeste& servidor, std::string nome, std::string chave,
                                            std::string caminho) {
  zerezi::Projeto p;
  p.nome = std::move(nome);
  p.onde = zerezi::OndeMora::ssh;
  p.host = "127.0.0.1";
  p.porta = servidor.porta();
  p.usuario = servidor.usuario();
  p.chave = std::move(chave);
  p.caminho = std::move(caminho);
  p.dono = zerezi::Projetos::esteAparelho();
  return p;
}

} // namespace teste
