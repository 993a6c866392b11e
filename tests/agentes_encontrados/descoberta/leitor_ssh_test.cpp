// The SSH reader over an SFTP channel in memory: the root and its links,
// missing parents, the limits, and a file that changed between its status
// and its open handle.
#include <gtest/gtest.h>

#include "agentes_encontrados/leitores.hpp"
#include "tests/agentes_encontrados/descoberta/apoio_da_descoberta.hpp"
#include "tests/fakes/sftp_em_memoria.hpp"

namespace zerezi {
namespace {

using teste::motivoDaRecusa;

std::vector<std::uint8_t> bytesDoTexto(const std::string& s) { return {s.begin(), s.end()}; }

// What the open handle says, whatever the status said before.
class SftpComOutroNoAbrir : public teste::SftpEmMemoria {
public:
  std::optional<AtributosSftp> noAbrir;
  base::Tarefa<LeituraSftp> lerSeRegular(std::string caminho, std::size_t maximo,
                                         std::uint64_t tamanhoMaximo) override {
    if (!noAbrir) {
      auto t = SftpEmMemoria::lerSeRegular(std::move(caminho), maximo, tamanhoMaximo);
      co_return co_await std::move(t);
    }
    co_return LeituraSftp{.atributos = *noAbrir, .bytes = {}};
  }
};

class LeitorSsh : public teste::ArvoreTeste {
protected:
  std::shared_ptr<SftpComOutroNoAbrir> sftp = std::make_shared<SftpComOutroNoAbrir>();

  std::string ler(const std::string& raiz, const std::string& caminho, std::optional<std::string>* texto = nullptr) {
    LeitorSshDeAgentes leitor(sftp, raiz);
    return motivoDaRecusa([&] {
      auto r = base::rodar(leitor.ler(caminho));
      if (texto) *texto = r;
    });
  }
};

TEST_F(LeitorSsh, LeituraEListagemNaRaiz) {
  sftp->arquivos["/srv/app/AGENTS.md"].bytes = bytesDoTexto("regras\n");
  sftp->arquivos["/srv/app/x/CLAUDE.md"].bytes = bytesDoTexto(std::string(65536, 'a'));
  sftp->arquivos["/srv/app/grande/CLAUDE.md"].bytes = bytesDoTexto(std::string(65537, 'a'));
  sftp->arquivos["/srv/app/nul/CLAUDE.md"].bytes = bytesDoTexto(std::string("a\0", 2));
  sftp->links.insert("/srv/app/fora");
  std::optional<std::string> t;
  EXPECT_EQ(ler("/srv/app", "AGENTS.md", &t), "ok");
  EXPECT_EQ(*t, "regras\n");
  EXPECT_EQ(ler("/srv/app", "x/CLAUDE.md"), "ok");
  EXPECT_EQ(ler("/srv/app", "grande/CLAUDE.md"), "limite_arquivo");
  EXPECT_EQ(ler("/srv/app", "nul/CLAUDE.md"), "conteudo");
  EXPECT_EQ(ler("/srv/app", "fora/AGENTS.md"), "link");
  EXPECT_EQ(ler("/srv/app", ".env"), "arquivo");
  EXPECT_EQ(ler("srv/app", "AGENTS.md"), "escopo");
  t = "x";
  EXPECT_EQ(ler("/srv/app", "nao/ha/AGENTS.md", &t), "ok") << "missing parents read as none";
  EXPECT_FALSE(t);

  LeitorSshDeAgentes leitor(sftp, "/srv/app");
  const auto lista = base::rodar(leitor.listar(""));
  std::vector<std::string> nomes;
  for (const auto& e : lista) nomes.push_back(e.nome + (e.pasta ? "/" : ""));
  std::sort(nomes.begin(), nomes.end());
  EXPECT_EQ(nomes, (std::vector<std::string>{"AGENTS.md", "grande/", "nul/", "x/"})) << "the link is not listed";
  EXPECT_TRUE(base::rodar(leitor.listar("nao/ha")).empty());
  EXPECT_EQ(motivoDaRecusa([&] { base::rodar(leitor.listar("fora")); }), "link");
}

TEST_F(LeitorSsh, RaizQueELinkRecusaTudo) {
  sftp->links.insert("/home/ana");
  sftp->arquivos["/home/ana/AGENTS.md"].bytes = bytesDoTexto("x");
  EXPECT_EQ(ler("/home/ana", "AGENTS.md"), "link");
  LeitorSshDeAgentes leitor(sftp, "/home/ana");
  EXPECT_EQ(motivoDaRecusa([&] { base::rodar(leitor.listar("")); }), "link");
}

TEST_F(LeitorSsh, AteTrezentasEntradas) {
  for (int i = 0; i < 300; ++i) sftp->arquivos["/r/p/f" + std::to_string(i)].bytes = {};
  LeitorSshDeAgentes leitor(sftp, "/r");
  EXPECT_EQ(base::rodar(leitor.listar("p")).size(), 300u);
  sftp->arquivos["/r/p/f300"].bytes = {};
  sftp->arquivos["/r/p/f301"].bytes = {};
  sftp->arquivos["/r/p/f302"].bytes = {};
  EXPECT_EQ(motivoDaRecusa([&] { base::rodar(leitor.listar("p")); }), "limite_pasta");
}

TEST_F(LeitorSsh, OQueOArquivoAbertoDizVale) {
  sftp->arquivos["/r/AGENTS.md"].bytes = bytesDoTexto("pequeno");
  std::optional<std::string> t = "x";
  sftp->noAbrir = AtributosSftp{.tipo = AtributosSftp::Tipo::outro};
  EXPECT_EQ(ler("/r", "AGENTS.md", &t), "ok");
  EXPECT_FALSE(t) << "no longer a regular file";
  sftp->noAbrir = AtributosSftp{.tamanho = 1u << 30};
  EXPECT_EQ(ler("/r", "AGENTS.md"), "limite_arquivo");
}

TEST_F(LeitorSsh, PermissaoNegada) {
  sftp->arquivos["/r/AGENTS.md"].bytes = bytesDoTexto("x");
  permitir(Permissao::negar);
  EXPECT_EQ(ler("/r", "AGENTS.md"), "permissao");
}

} // namespace
} // namespace zerezi
