#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/projetos/projetos.hpp"
#include "ui/escolher_projeto/escolher_projeto.hpp"

using namespace zerezi;

namespace {

Projeto projeto(std::string nome, OndeMora onde, std::string caminho, std::string host = {}, std::string dono = {}) {
  Projeto p;
  p.nome = std::move(nome);
  p.onde = onde;
  p.caminho = std::move(caminho);
  p.host = std::move(host);
  p.dono = std::move(dono);
  return p;
}

std::vector<std::string> nomes(const std::vector<Projeto>& lista) {
  std::vector<std::string> r;
  for (const auto& p : lista) r.push_back(p.nome);
  return r;
}

const std::vector<Projeto> kLista = {
    projeto("app", OndeMora::local, "/home/ana/app", {}, Projetos::esteAparelho()),
    projeto("srv", OndeMora::ssh, "/srv/site", "exemplo.net"),
    projeto("fotos", OndeMora::rede, "/Fotos"),
    projeto("velho", OndeMora::local, "/home/ana/velho", {}, "outra-maquina"),
};

TEST(SeletorDeProjeto, TheKindFilterKeepsTheOrder) {
  EXPECT_EQ(nomes(projetosDoSeletor(kLista, FiltroDoSeletorProjeto::todos)),
            (std::vector<std::string>{"app", "srv", "fotos", "velho"}));
  EXPECT_EQ(nomes(projetosDoSeletor(kLista, FiltroDoSeletorProjeto::local)),
            (std::vector<std::string>{"app", "fotos", "velho"}));
  EXPECT_EQ(nomes(projetosDoSeletor(kLista, FiltroDoSeletorProjeto::remoto)), (std::vector<std::string>{"srv"}));
}

TEST(SeletorDeProjeto, OriginAndSearch) {
  EXPECT_EQ(_origemDoProjeto(kLista[0]), "Neste aparelho");
  EXPECT_EQ(_origemDoProjeto(kLista[1]), "SSH · exemplo.net");
  EXPECT_EQ(_origemDoProjeto(kLista[2]), "Outro aparelho");
  EXPECT_EQ(_origemDoProjeto(kLista[3]), "outra-maquina");
  const auto arquivado = [](const Projeto& p) { return p.nome == "velho"; };
  struct Caso {
    const char* busca;
    bool arquivados;
    std::vector<std::string> esperado;
  };
  for (const Caso& c : {Caso{"", false, {"app", "srv", "fotos"}}, Caso{"", true, {"app", "srv", "fotos", "velho"}},
                        Caso{"  NESTE apar ", false, {"app"}}, Caso{"exemplo", false, {"srv"}},
                        Caso{"/home/ana", true, {"app", "velho"}}, Caso{"nada disso", false, {}}}) {
    SCOPED_TRACE(c.busca);
    EXPECT_EQ(nomes(projetosListados(kLista, c.busca, c.arquivados, arquivado)), c.esperado);
  }
}

TEST(SeletorDeProjeto, TheCurrentRowIgnoresUserAndPort) {
  Projeto atual = kLista[1];
  atual.usuario = "outro";
  atual.porta = 2222;
  EXPECT_TRUE(_mesmoProjeto(atual, kLista[1]));
  atual.caminho = "/srv/outro";
  EXPECT_FALSE(_mesmoProjeto(atual, kLista[1]));
  EXPECT_FALSE(_mesmoProjeto(std::nullopt, kLista[1]));
}

TEST(SeletorDeProjeto, ARemoteFolderIsNamedByItsLastSegment) {
  const std::pair<const char*, const char*> casos[] = {
      {"/srv/app", "app"}, {"/srv/app/", "app"}, {"/srv/app//", "app"}, {"/", "/"}, {"app", "app"},
  };
  for (const auto& [caminho, nome] : casos) EXPECT_EQ(nomeDaPastaRemota(caminho), nome) << caminho;
}

} // namespace
