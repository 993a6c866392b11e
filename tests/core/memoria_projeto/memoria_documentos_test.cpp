// The documents of a project's memory and the guarded steps every write
// takes: the clock of its markers, confinement, links, the size limit, the
// byte-order mark, the journals, the refusals of places it cannot use, the
// queue per project and account, and an account switch mid-read.
#include <glib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/sinal.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/memoria_projeto/apoio_memoria_projeto.hpp"

namespace zerezi::teste_memoria {

namespace fs = std::filesystem;

// Three hours west of UTC all year, so that local times are known.
class FusoDeTeste {
public:
  FusoDeTeste() {
    if (const char* tz = std::getenv("TZ")) antes_ = tz;
    ::setenv("TZ", "BRT3", 1);
    ::tzset();
  }
  ~FusoDeTeste() {
    if (antes_) {
      ::setenv("TZ", antes_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

private:
  std::optional<std::string> antes_;
};

TEST(MemoriaRelogio, InstantesEDatasSaoLocais) {
  FusoDeTeste fuso;
  struct Caso {
    std::int64_t micros;
    const char* instante;
    const char* data;
  };
  const Caso casos[] = {
      {kAgora, "2026-03-07T07:09:05.123", "2026-03-07"},
      {kAgora + 456, "2026-03-07T07:09:05.123456", "2026-03-07"},
      {kAgora - 123000, "2026-03-07T07:09:05.000", "2026-03-07"},
      // Past midnight in UTC, still the evening before here.
      {1772935200000000, "2026-03-07T23:00:00.000", "2026-03-07"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(instanteLocalDaMemoria(c.micros), c.instante);
    EXPECT_EQ(dataLocalDaMemoria(c.micros), c.data);
  }
  definirRelogioDaMemoria([] { return kAgora; });
  EXPECT_EQ(agoraDaMemoria(), kAgora);
  definirRelogioDaMemoria(nullptr);
  EXPECT_NEAR(static_cast<double>(agoraDaMemoria()), static_cast<double>(g_get_real_time()), 5e6);
}

TEST(MemoriaRelogio, UltimaDataDosMarcadoresOuDoNomeDoDiario) {
  FusoDeTeste fuso;
  const std::int64_t agoraMs = kAgora / 1000;
  const std::vector<DocumentoMemoriaProjeto> diarios = {
      {".zerezi/historico/2026-03-07.md", "# 2026-03-07\n<!-- zerezi:registrado:2026-03-07T07:09:05.123 -->\n"},
      {".zerezi/historico/2026-03-01.md", "<!-- zerezi:registrado:nada-disso -->\n"},
  };
  // The latest of the guide's and the journals' markers, read as local time.
  EXPECT_EQ(MemoriaProjeto::_ultimaData("<!-- zerezi:atualizado:2026-03-07T07:09:04.123456 -->", diarios), agoraMs);
  EXPECT_EQ(MemoriaProjeto::_ultimaData("<!-- zerezi:atualizado:2026-03-07T07:09:06.123 -->", diarios),
            agoraMs + 1000);
  // No readable marker: the newest journal's date, at local midnight.
  const std::vector<DocumentoMemoriaProjeto> semMarca = {{".zerezi/historico/2026-03-07.md", "# 2026-03-07\n"},
                                                         {".zerezi/historico/2026-03-01.md", ""}};
  EXPECT_EQ(MemoriaProjeto::_ultimaData("<!-- zerezi:atualizado:amanha -->", semMarca), 1772852400000);
  EXPECT_EQ(MemoriaProjeto::_ultimaData(std::nullopt, {}), std::nullopt);
  EXPECT_EQ(MemoriaProjeto::_ultimaData("sem marcas", {}), std::nullopt);
}

TEST(MemoriaHash, HashesComoOSha256sum) {
  EXPECT_EQ(MemoriaProjeto::hashDoTexto(std::nullopt), sha256sum("ausente"));
  EXPECT_EQ(MemoriaProjeto::hashDoTexto(""), sha256sum("texto:"));
  const std::string comNulo = std::string("a\0b\r\n\xEF\xBB\xBF", 7);
  EXPECT_EQ(MemoriaProjeto::hashDoTexto(comNulo), sha256sum("texto:" + comNulo));
  EXPECT_NE(MemoriaProjeto::hashDoTexto(""), MemoriaProjeto::hashDoTexto(std::nullopt));
}

TEST(MemoriaCaminhos, ConfinadosAoProjeto) {
  Projeto projeto;
  projeto.caminho = "/srv/o projeto/";
  MemoriaProjeto m(kConta, projeto, nullptr, [] { return true; });
  const std::string invalido = "Caminho de memória inválido.";
  struct Caso {
    std::string caminho;
    std::string esperado;
  };
  const Caso casos[] = {
      {"AGENTS.md", "/srv/o projeto/AGENTS.md"},
      {".zerezi/historico/2026-03-07.md", "/srv/o projeto/.zerezi/historico/2026-03-07.md"},
      {"a//b/./c.md", "/srv/o projeto/a/b/c.md"},
      // The root itself is a place of the project.
      {"", "/srv/o projeto"},
      {".", "/srv/o projeto"},
      {"./", "/srv/o projeto"},
      {"..", invalido},
      {"../fora.md", invalido},
      {"a/../../fora.md", invalido},
      {"a/..", invalido},
      {"/etc/passwd", invalido},
      {"a\\b.md", invalido},
      {"..\\fora.md", invalido},
  };
  for (const auto& c : casos) {
    std::string obtido;
    try {
      obtido = m._alvo(c.caminho);
    } catch (const ErroDeFormatoDaMemoria& e) {
      obtido = e.what();
    }
    EXPECT_EQ(obtido, c.esperado) << c.caminho;
  }
}

TEST(MemoriaAusente, SoArquivoQueNaoExiste) {
  struct Caso {
    std::exception_ptr erro;
    bool ausente;
  };
  const Caso casos[] = {
      {std::make_exception_ptr(std::system_error(ENOENT, std::generic_category())), true},
      {std::make_exception_ptr(fs::filesystem_error("x", std::error_code(ENOENT, std::generic_category()))), true},
      {std::make_exception_ptr(std::system_error(EACCES, std::generic_category())), false},
      {std::make_exception_ptr(ErroSftp(ErroSftp::kSemArquivo, "no such file")), true},
      {std::make_exception_ptr(ErroSftp(3, "permission denied")), false},
      {std::make_exception_ptr(ErroDePasta("Não achei esse arquivo no outro aparelho.")), true},
      {std::make_exception_ptr(ErroDePasta("O outro aparelho parou de compartilhar.")), false},
      {std::make_exception_ptr(std::runtime_error("Pasta não encontrada")), false},
      {nullptr, false},
  };
  for (std::size_t i = 0; i < std::size(casos); ++i)
    EXPECT_EQ(MemoriaProjeto::_ausente(casos[i].erro), casos[i].ausente) << i;
}

TEST_P(MemoriaNoProjeto, ProjetoSemMemoriaCarregaVazio) {
  const auto estado = base::rodar(memoria()->carregar());
  EXPECT_FALSE(estado.agentes);
  EXPECT_TRUE(estado.diarios.empty());
  EXPECT_TRUE(estado.resumos.empty());
  EXPECT_FALSE(estado.atualizadoEm);
}

TEST_P(MemoriaNoProjeto, DiariosRecentesResumosEData) {
  escrever("AGENTS.md", "# Guia\n<!-- zerezi:atualizado:2026-03-01T10:00:00.000 -->\n");
  for (int dia = 1; dia <= 9; ++dia)
    escrever(".zerezi/historico/2026-02-0" + std::to_string(dia) + ".md", "# dia " + std::to_string(dia) + "\n");
  escrever(".zerezi/historico/notas.md", "outro nome\n");
  escrever(".zerezi/historico/2026-3-07.md", "data curta\n");
  escrever(".zerezi/historico/2026-02-10.md.bak", "cópia\n");
  fs::create_directories(caminho(".zerezi/historico/2026-12-31.md"));
  const std::string r1 = "<!-- zerezi:resumo:ab12 -->\nprimeiro\n<!-- /zerezi:resumo -->";
  const std::string r2 = "<!-- zerezi:resumo:cd34 -->\nsegundo\n<!-- /zerezi:resumo -->";
  const std::string antigo = "<!-- zerezi:resumo:ee -->\nantigo\n<!-- /zerezi:resumo -->";
  escrever(".zerezi/historico/2026-02-09.md", "# 2026-02-09\n\n" + r1 + "\n\n" + r2 + "\n<!-- zerezi:resumo:XY -->\n");
  escrever(".zerezi/historico/2026-02-05.md", "# 2026-02-05\n" + antigo + "\n");

  const auto estado = base::rodar(memoria()->carregar());
  ASSERT_TRUE(estado.agentes);
  std::vector<std::string> caminhos;
  for (const auto& d : estado.diarios) caminhos.push_back(d.caminho);
  const std::vector<std::string> esperados = {
      ".zerezi/historico/2026-02-09.md", ".zerezi/historico/2026-02-08.md", ".zerezi/historico/2026-02-07.md",
      ".zerezi/historico/2026-02-06.md", ".zerezi/historico/2026-02-05.md", ".zerezi/historico/2026-02-04.md",
      ".zerezi/historico/2026-02-03.md"};
  EXPECT_EQ(caminhos, esperados);
  EXPECT_EQ(estado.diarios[1].texto, "# dia 8\n");
  // The newest journal's last block comes first.
  ASSERT_EQ(estado.resumos.size(), 3u);
  EXPECT_EQ(estado.resumos[0].texto, r2);
  EXPECT_EQ(estado.resumos[1].texto, r1);
  EXPECT_EQ(estado.resumos[2].texto, antigo);
  EXPECT_EQ(estado.resumos[2].caminho, ".zerezi/historico/2026-02-05.md");
  ASSERT_TRUE(estado.atualizadoEm);
  EXPECT_EQ(dataLocalDaMemoria(*estado.atualizadoEm * 1000), "2026-03-01");
}

TEST_P(MemoriaNoProjeto, LinksNoCaminhoSaoRecusados) {
  const std::string link = "Memória não pode atravessar links simbólicos.";
  const std::string outra = base_ + "/outra pasta";
  fs::create_directories(outra + "/historico");
  ::teste::escreverArquivo(outra + "/historico/2026-03-07.md", "# de fora\n");
  fs::create_directory_symlink(outra, caminho(".zerezi"));
  auto m = memoria();
  EXPECT_EQ(desfecho(m->carregar()), link);
  EXPECT_EQ(desfecho(escrevendo([&] { return m->_gravar(".zerezi/historico/2026-03-07.md", "x", std::nullopt); })),
            link);
  EXPECT_EQ(::teste::lerArquivo(outra + "/historico/2026-03-07.md"), "# de fora\n");
  fs::remove(caminho(".zerezi"));

  // A guide that is a link is neither read nor written through.
  ::teste::escreverArquivo(outra + "/guia.md", "# de fora\n");
  fs::create_symlink(outra + "/guia.md", caminho("AGENTS.md"));
  EXPECT_EQ(desfecho(m->carregar()), "checkpoint_symlink");
  EXPECT_EQ(desfecho(escrevendo([&] { return m->_gravar("AGENTS.md", "novo\n", "# de fora\n"); })), link);
  EXPECT_EQ(::teste::lerArquivo(outra + "/guia.md"), "# de fora\n");
  EXPECT_FALSE(m->invalidada());
}

TEST_P(MemoriaNoProjeto, UmMebibyteEUmByteAMais) {
  const std::string limite = "Documento de memória excede o limite.";
  auto m = memoria();
  const std::string cheio(MemoriaProjeto::kLimite, 'a');
  escrever("AGENTS.md", cheio);
  EXPECT_EQ(base::rodar(m->carregar()).agentes, cheio);
  EXPECT_EQ(desfecho(escrevendo([&] { return m->_gravar("AGENTS.md", cheio + "b", cheio); })), limite);
  EXPECT_EQ(desfecho(escrevendo([&] { return m->_gravar("AGENTS.md", "curto\n", cheio); })), "ok");
  EXPECT_EQ(conteudo("AGENTS.md"), "curto\n");

  escrever("AGENTS.md", cheio + "b");
  EXPECT_EQ(desfecho(m->carregar()), "checkpoint_file_limit");
  // The walk measures the file before anything reads it.
  EXPECT_EQ(desfecho(escrevendo([&] { return m->_gravar("AGENTS.md", "curto\n", cheio + "b"); })), limite);
  EXPECT_EQ(conteudo("AGENTS.md"), cheio + "b");
}

TEST_P(MemoriaNoProjeto, MarcaDeOrdemDeBytesFicaNoTexto) {
  const std::string bom = "\xEF\xBB\xBF";
  escrever("AGENTS.md", bom + "# Guia\r\n");
  auto m = memoria();
  const auto estado = base::rodar(m->carregar());
  EXPECT_EQ(estado.agentes, bom + "# Guia\r\n");
  // Written back byte for byte: no break or mark adapted to the old file.
  EXPECT_EQ(desfecho(escrevendo([&] { return m->_gravar("AGENTS.md", bom + "# Guia\nnovo\n", bom + "# Guia\r\n"); })),
            "ok");
  EXPECT_EQ(conteudo("AGENTS.md"), bom + "# Guia\nnovo\n");
  EXPECT_EQ(desfecho(escrevendo([&] { return m->_gravar("AGENTS.md", "sem marca\n", bom + "# Guia\nnovo\n"); })),
            "ok");
  EXPECT_EQ(conteudo("AGENTS.md"), "sem marca\n");

  escrever("AGENTS.md", "a\xFF\n");
  EXPECT_EQ(desfecho(m->carregar()), "O documento de memória não está em UTF-8 válido.");
}

TEST_P(MemoriaNoProjeto, BackupsPorConteudo) {
  auto m = memoria();
  const std::string antigo = "# Guia antigo\n";
  const std::string nome = ".zerezi/backups/memoria-" + sha256sum(std::string("AGENTS.md") + '\0' + antigo) + ".md";
  EXPECT_EQ(desfecho(escrevendo([&] { return m->_backup("AGENTS.md", antigo); })), "ok");
  EXPECT_EQ(conteudo(nome), antigo);
  const auto antes = fs::last_write_time(caminho(nome));
  // Same path and content: the same file, not written again.
  EXPECT_EQ(desfecho(escrevendo([&] { return m->_backup("AGENTS.md", antigo); })), "ok");
  EXPECT_EQ(fs::last_write_time(caminho(nome)), antes);
  EXPECT_EQ(std::distance(fs::directory_iterator(caminho(".zerezi/backups")), fs::directory_iterator()), 1);
  EXPECT_EQ(desfecho(escrevendo([&] { return m->_backup("AGENTS.md", std::nullopt); })), "ok");

  escrever(nome, "outra coisa\n");
  EXPECT_EQ(desfecho(escrevendo([&] { return m->_backup("AGENTS.md", antigo); })), "Backup de memória divergente.");
  EXPECT_EQ(conteudo(nome), "outra coisa\n");
}

TEST_P(MemoriaNoProjeto, RecusasDeLugarContaRaizEEscopo) {
  auto escrita = [&](MemoriaProjeto& m) {
    return desfecho(escrevendo([&] { return m._gravar("AGENTS.md", "x\n", std::nullopt); }));
  };
  Projeto naRede = projeto_;
  naRede.onde = OndeMora::rede;
  auto rede = memoriaDe(naRede, nullptr);
  const std::string semLinks = "O transporte da pasta de rede ainda não valida links simbólicos. Use o executor SSH.";
  EXPECT_EQ(desfecho(rede->_guardar("AGENTS.md")), semLinks);
  EXPECT_EQ(escrita(*rede), semLinks);

  Projeto semCanal = projeto_;
  semCanal.onde = OndeMora::ssh;
  auto desligado = memoriaDe(semCanal, nullptr);
  EXPECT_EQ(desfecho(desligado->_guardar("AGENTS.md")), "Sem conexão com o servidor do projeto.");
  EXPECT_EQ(escrita(*desligado), "Sem conexão com o servidor do projeto.");

  for (const char* raiz : {"", "   ", "relativa/pasta"}) {
    Projeto semRaiz = projeto_;
    semRaiz.caminho = raiz;
    EXPECT_EQ(desfecho(memoriaDe(semRaiz, canal_.get())->carregar()), "A memória exige uma raiz de projeto absoluta.");
  }

  // Proposing needs no account; applying does.
  auto anonima = memoria("  ");
  const auto proposta = base::rodar(anonima->proporAtualizacao("nota"));
  EXPECT_EQ(desfecho(aplicar(*anonima, proposta)), "A escrita exige uma conta e sua validação.");
  // Unless files are fully open, the registry refuses a write outside a
  // write scope of the project: the memory passes no gate by itself.
  definir(Capacidade::arquivos, Permissao::perguntar);
  EXPECT_EQ(desfecho(memoria()->_gravar("AGENTS.md", "x\n", std::nullopt)),
            "Escrever em arquivo precisa de permissão liberada.");
  EXPECT_FALSE(conteudo("AGENTS.md"));
}

TEST_P(MemoriaNoProjeto, EscritoresDaMesmaContaEsperamNaFila) {
  auto primeira = memoria();
  auto segunda = memoria();
  auto outraConta = memoria("outra@exemplo.com");
  std::vector<std::string> ordem;
  base::Sinal solta;
  std::function<base::Tarefa<void>()> presa = [&]() -> base::Tarefa<void> {
    ordem.push_back("primeira começou");
    co_await solta.esperar();
    auto gravar = primeira->_gravar("AGENTS.md", "da primeira\n", std::nullopt);
    co_await std::move(gravar);
    ordem.push_back("primeira gravou");
    throw std::runtime_error("a primeira falhou");
  };
  std::function<base::Tarefa<void>()> depois = [&]() -> base::Tarefa<void> {
    ordem.push_back("segunda começou");
    auto gravar = segunda->_gravar("AGENTS.md", "da segunda\n", "da primeira\n");
    co_await std::move(gravar);
    co_return;
  };
  std::function<base::Tarefa<void>()> aoLado = [&]() -> base::Tarefa<void> {
    ordem.push_back("outra conta começou");
    co_return;
  };
  auto a = acompanhar(escrevendo([&] { return primeira->_serial(presa); }));
  ASSERT_TRUE(teste::esperarAte([&] { return !ordem.empty(); }));
  auto b = acompanhar(escrevendo([&] { return segunda->_serial(depois); }));
  auto c = acompanhar(outraConta->_serial(aoLado));
  ASSERT_TRUE(teste::esperarAte([&] { return c->pronto; }));
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_EQ(ordem, (std::vector<std::string>{"primeira começou", "outra conta começou"}));
  EXPECT_FALSE(b->pronto);
  solta.disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return a->pronto && b->pronto; }, std::chrono::seconds(20)));
  EXPECT_EQ(a->desfecho, "a primeira falhou");
  EXPECT_EQ(b->desfecho, "ok");
  EXPECT_EQ(ordem, (std::vector<std::string>{"primeira começou", "outra conta começou", "primeira gravou",
                                             "segunda começou"}));
  EXPECT_EQ(conteudo("AGENTS.md"), "da segunda\n");
}

TEST_P(MemoriaNoProjeto, TrocaDeContaDuranteALeitura) {
  escrever("AGENTS.md", "# Guia\n");
  escrever(".zerezi/historico/2026-03-07.md", "# 2026-03-07\n");
  auto m = memoria();
  auto leitura = acompanhar([](MemoriaProjeto* m) -> base::Tarefa<void> {
    auto carregar = m->carregar();
    (void)co_await std::move(carregar);
  }(m.get()));
  // The read is waiting on its channel or its worker when the account changes.
  ASSERT_FALSE(leitura->pronto);
  valido_ = false;
  ASSERT_TRUE(teste::esperarAte([&] { return leitura->pronto; }, std::chrono::seconds(20)));
  EXPECT_EQ(leitura->desfecho, "A conta desta operação mudou.");
  EXPECT_TRUE(m->invalidada());
  // It stays unusable when the session answers yes again.
  valido_ = true;
  EXPECT_EQ(desfecho(m->carregar()), "A conta desta operação mudou.");
  EXPECT_EQ(desfecho(m->proporAtualizacao("x")), "A conta desta operação mudou.");
}

INSTANTIATE_TEST_SUITE_P(Lugares, MemoriaNoProjeto, ::testing::Values(Lugar::local, Lugar::ssh), nomeDoLugar);

} // namespace zerezi::teste_memoria
