// The publisher of one answer against the fake account service: which of this
// computer's files reach the room's media store, how each is uploaded, and
// that one content is uploaded once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "equipe/miniaturas_compartilhadas.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/equipe/midias_da_sala/apoio.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste_publicacao_na_sala {

using Json = nlohmann::ordered_json;
using zerezi::AcaoDaIa;
using zerezi::DetalhesDaMidia;
using zerezi::MidiaDaAcao;
using zerezi::MiniaturasCompartilhadas;
using namespace teste_midias_da_sala;

const std::string kSala = "0123456789abcdef0123456789abcdef";
const std::string kFila = "aaaabbbbccccddddeeeeffff00001111";
const std::string kRotaDoEnvio = "/zu/equipe/fila/" + kFila + "/midia";
const std::string kVideo = "/v1/zu/video/11112222333344445555666677778888";

std::string referenciaDe(const std::string& bytes) { return "/zu/equipe/sala/" + kSala + "/anexo?id=" + sha256(bytes); }

MidiaDaAcao midia(std::string fonte, std::string mime = "image/png", std::string nome = "foto.png",
                  DetalhesDaMidia detalhes = {}) {
  return MidiaDaAcao(std::move(fonte), std::move(mime), std::move(nome), std::move(detalhes));
}

AcaoDaIa acao(std::vector<MidiaDaAcao> midias, std::string rotulo = "Imagem") {
  return AcaoDaIa(AcaoDaIa::Campos{.id = {}, .midias = std::move(midias), .ferramenta = "gerar_imagem",
                                   .rotulo = std::move(rotulo)});
}

class PublicacaoNaSala : public ::testing::Test {
protected:
  void SetUp() override {
    permitida = pasta.caminho + "/permitida";
    fora = pasta.caminho + "/fora";
    std::filesystem::create_directories(permitida);
    std::filesystem::create_directories(fora);
    // The service keeps what passes its content check and answers the reference.
    servico.responder("POST", kRotaDoEnvio, [this](const fakes::PedidoAoServico& p) {
      Envio e{p, Json::parse(p.corpo, nullptr, false), {}};
      if (e.corpo.is_object() && e.corpo["base64"].is_string()) {
        gsize n = 0;
        guchar* b = g_base64_decode(e.corpo["base64"].get<std::string>().c_str(), &n);
        e.bytes.assign(reinterpret_cast<const char*>(b), n);
        g_free(b);
      }
      envios.push_back(e);
      if (!e.corpo.is_object() || sha256(e.bytes) != e.corpo.value("sha256", ""))
        return fakes::RespostaDoServico{400, R"({"error":{"type":"pedido_invalido"}})"};
      if (!respostas.empty()) {
        auto r = respostas.front();
        respostas.erase(respostas.begin());
        return r;
      }
      return fakes::RespostaDoServico{200, Json{{"fonte", referenciaDe(e.bytes)}}.dump(), {}, atrasoDoEnvio};
    });
  }

  std::string escrever(const std::string& onde, const std::string& nome, const std::string& bytes) {
    const std::string caminho = onde + "/" + nome;
    teste::escreverArquivo(caminho, bytes);
    return caminho;
  }

  std::unique_ptr<MiniaturasCompartilhadas> publicador() {
    return std::make_unique<MiniaturasCompartilhadas>(
        servico.endereco() + "/", "chave-1", [this] { return atual; }, kFila, kSala,
        std::vector<std::string>{permitida},
        [this](std::string fonte) -> base::Tarefa<std::optional<std::string>> {
          capasPedidas.push_back(fonte);
          co_return capa;
        });
  }

  std::vector<Json> publicar(MiniaturasCompartilhadas& p, std::vector<AcaoDaIa> acoes) {
    return base::rodar(p.acoes(std::move(acoes)));
  }
  std::vector<Json> publicar(std::vector<AcaoDaIa> acoes) {
    auto p = publicador();
    return publicar(*p, std::move(acoes));
  }

  struct Envio {
    fakes::PedidoAoServico pedido;
    Json corpo;
    std::string bytes;
  };

  PastaTemporaria pasta;
  std::string permitida, fora;
  fakes::ServicoDeConta servico;
  std::vector<Envio> envios;
  std::vector<fakes::RespostaDoServico> respostas; // answered in turn before the normal answer
  std::chrono::milliseconds atrasoDoEnvio{0};
  bool atual = true;
  std::optional<std::string> capa;
  std::vector<std::string> capasPedidas;
};

TEST_F(PublicacaoNaSala, UmaImagemDaPastaDoAppSobeEVaiComOEnderecoDaSala) {
  const std::string png = pngDeVerdade();
  const std::string caminho = escrever(permitida, "grafico.png", png);
  const auto acoes = publicar({acao({midia(caminho, "image/png", "saida/grafico.png",
                                          {.origem = "https://example.com/origem"}),
                                    midia("https://cdn.example.com/web.png")})});

  ASSERT_EQ(envios.size(), 1u);
  const Envio& e = envios[0];
  EXPECT_EQ(e.pedido.metodo, "POST");
  EXPECT_EQ(e.pedido.cabecalho("Authorization"), "Bearer chave-1");
  EXPECT_EQ(e.pedido.cabecalho("Content-Type"), "application/json");
  EXPECT_EQ(e.bytes, png);
  Json semBytes = e.corpo;
  semBytes.erase("base64");
  EXPECT_EQ(semBytes.dump(),
            Json({{"sha256", sha256(png)}, {"tipo", "image/png"}, {"nome", "grafico.png"}, {"sensivel", false}}).dump());
  EXPECT_EQ(e.corpo.begin().key(), "base64");

  ASSERT_EQ(acoes.size(), 1u);
  EXPECT_EQ(acoes[0]["rotulo"], "Imagem");
  const Json esperadas = Json::array({
      {{"fonte", referenciaDe(png)},
       {"mime", "image/png"},
       {"nome", "grafico.png"},
       {"origem", "https://example.com/origem"},
       {"sensivel", false}},
      {{"fonte", "https://cdn.example.com/web.png"}, {"mime", "image/png"}, {"nome", "foto.png"}, {"sensivel", false}},
  });
  EXPECT_EQ(acoes[0]["midias"].dump(), esperadas.dump());

  // The same file named by its file address is the same upload's.
  envios.clear();
  gchar* uri = g_filename_to_uri(caminho.c_str(), nullptr, nullptr);
  const auto deNovo = publicar({acao({midia(uri)})});
  g_free(uri);
  ASSERT_EQ(envios.size(), 1u);
  EXPECT_EQ(deNovo[0]["midias"][0]["fonte"], referenciaDe(png));
}

TEST_F(PublicacaoNaSala, OQueNaoEImagemDoAppOuEProtegidoNuncaSai) {
  const std::string png = pngDeVerdade();
  const std::string dePermitida = escrever(permitida, "ok.png", png);
  const std::string deFora = escrever(fora, "fora.png", pngDeVerdade(5));
  const std::string texto = escrever(permitida, "notas.png", "senha=123\nnão é uma imagem\n");
  const std::string elo = permitida + "/elo.png";
  ASSERT_EQ(::symlink(deFora.c_str(), elo.c_str()), 0);
  const std::string cano = permitida + "/cano.png";
  ASSERT_EQ(::mkfifo(cano.c_str(), 0600), 0);
  const DetalhesDaMidia sensivel{.sensivel = true};
  const DetalhesDaMidia efemera{.efemera = true};

  struct Caso {
    std::string oque;
    std::vector<AcaoDaIa> acoes;
  };
  const std::vector<Caso> casos = {
      {"texto declarado png", {acao({midia(texto)})}},
      {"png fora das pastas", {acao({midia(deFora)})}},
      {"elo que sai da pasta", {acao({midia(elo)})}},
      {"caminho que sobe da pasta", {acao({midia(permitida + "/../fora/fora.png")})}},
      {"cano no lugar da imagem", {acao({midia(cano)})}},
      {"tipo que não é imagem", {acao({midia(dePermitida, "application/octet-stream")})}},
      {"endereço de arquivo com host", {acao({midia("file://outra-maquina" + dePermitida)})}},
      {"rota privada da conta", {acao({midia(kVideo + "/arquivo", "video/mp4", "clip.mp4")})}},
      {"sensível", {acao({midia(dePermitida, "image/png", "a.png", sensivel)})}},
      {"efêmera", {acao({midia(dePermitida, "image/png", "a.png", efemera)})}},
      {"mesma fonte de uma sensível",
       {acao({midia(dePermitida, "image/png", "a.png", sensivel)}), acao({midia(dePermitida)})}},
      {"miniatura de uma efêmera",
       {acao({midia("https://cdn.example.com/x.png", "image/png", "x.png",
                    {.efemera = true, .miniatura = dePermitida})}),
        acao({midia(dePermitida)})}},
  };
  for (const auto& c : casos) {
    envios.clear();
    const auto acoes = publicar(c.acoes);
    EXPECT_TRUE(envios.empty()) << c.oque;
    ASSERT_EQ(acoes.size(), c.acoes.size()) << c.oque;
    for (const auto& a : acoes) EXPECT_FALSE(a.contains("midias")) << c.oque << ": " << a.dump();
  }
}

TEST_F(PublicacaoNaSala, UmMesmoConteudoSobeUmaVezNaRespostaInteira) {
  const std::string png = pngDeVerdade();
  const std::string a = escrever(permitida, "a.png", png);
  const std::string b = escrever(permitida, "b.png", png);
  // Two pulses in flight at once share the upload under way.
  atrasoDoEnvio = std::chrono::milliseconds(300);
  auto p = publicador();
  std::vector<std::vector<Json>> resultados(2);
  base::EscopoDeTarefas escopo;
  for (auto& r : resultados) {
    auto pulso = [](MiniaturasCompartilhadas& m, std::vector<Json>& destino, std::vector<AcaoDaIa> acoes)
        -> base::Tarefa<void> {
      auto t = m.acoes(std::move(acoes));
      destino = co_await std::move(t);
    };
    escopo.disparar(pulso(*p, r, {acao({midia(a), midia(a)}), acao({midia(b, "image/png", "b.png")})}), "pulso");
  }
  ASSERT_TRUE(teste::esperarAte([&] { return escopo.emAndamento() == 0; }, std::chrono::seconds(10)));
  // A later pulse of the same answer uploads nothing new.
  const auto depois = publicar(*p, {acao({midia(b)})});

  EXPECT_EQ(envios.size(), 1u);
  for (const auto& r : resultados) {
    ASSERT_EQ(r.size(), 2u);
    ASSERT_EQ(r[0]["midias"].size(), 2u);
    EXPECT_EQ(r[0]["midias"][1]["fonte"], referenciaDe(png));
    EXPECT_EQ(r[1]["midias"][0]["fonte"], referenciaDe(png));
  }
  EXPECT_EQ(depois[0]["midias"][0]["fonte"], referenciaDe(png));
}

TEST_F(PublicacaoNaSala, OTipoVemDosPrimeirosBytesENaoDoDeclarado) {
  const std::string jpeg = std::string("\xff\xd8\xff\xe0", 4) + std::string(64, 'j');
  const std::string caminho = escrever(permitida, "foto.png", jpeg);
  const auto acoes = publicar({acao({midia(caminho, "image/png", "foto.png")})});
  ASSERT_EQ(envios.size(), 1u);
  EXPECT_EQ(envios[0].corpo["tipo"], "image/jpeg");
  EXPECT_EQ(envios[0].corpo["nome"], "foto.jpg");
  EXPECT_EQ(acoes[0]["midias"][0]["mime"], "image/jpeg");
}

TEST_F(PublicacaoNaSala, QuatroMiBSobemUmByteAMaisNao) {
  const std::string assinatura("\x89PNG\r\n\x1a\n", 8);
  const std::size_t limite = 4194304;
  const std::string noLimite = escrever(permitida, "limite.png", assinatura + std::string(limite - 8, 'x'));
  const std::string acima = escrever(permitida, "acima.png", assinatura + std::string(limite - 7, 'y'));
  const auto acoes = publicar({acao({midia(noLimite)}), acao({midia(acima)})});
  ASSERT_EQ(envios.size(), 1u);
  EXPECT_EQ(envios[0].bytes.size(), limite);
  EXPECT_TRUE(acoes[0].contains("midias"));
  EXPECT_FALSE(acoes[1].contains("midias"));
}

TEST_F(PublicacaoNaSala, EnviosRecusadosSaemDaAcaoETresFalhasParamOsArquivos) {
  servico.responder("GET", "/alvo", fakes::RespostaDoServico{200, R"({"fonte":"x"})"});
  respostas = {
      {500, R"({"error":{"type":"interno"}})"},
      {200, R"({"fonte":"/zu/equipe/sala/outra/anexo?id=x"})"},
      {302, "", {{"Location", servico.endereco() + "/alvo"}}},
  };
  std::vector<MidiaDaAcao> locais;
  for (int i = 0; i < 4; ++i)
    locais.push_back(midia(escrever(permitida, std::to_string(i) + ".png", pngDeVerdade(3 + i))));
  std::vector<AcaoDaIa> acoes;
  for (const auto& m : locais) acoes.push_back(acao({m}));
  acoes.push_back(acao({midia("https://cdn.example.com/ainda.png")}));

  const auto r = publicar(acoes);
  EXPECT_EQ(envios.size(), 3u);
  for (const auto& p : servico.pedidos()) EXPECT_NE(p.caminho, "/alvo");
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(r[i].contains("midias")) << i;
  EXPECT_EQ(r[4]["midias"][0]["fonte"], "https://cdn.example.com/ainda.png");
}

TEST_F(PublicacaoNaSala, ForaDeHoraNadaSaiNemDaWeb) {
  const std::string caminho = escrever(permitida, "a.png", pngDeVerdade());
  const std::vector<AcaoDaIa> acoes = {acao({midia(caminho), midia("https://cdn.example.com/a.png")})};
  atual = false;
  EXPECT_FALSE(publicar(acoes)[0].contains("midias"));
  atual = true;
  auto p = publicador();
  p->fechar();
  EXPECT_TRUE(p->fechado());
  EXPECT_FALSE(publicar(*p, acoes)[0].contains("midias"));
  EXPECT_TRUE(envios.empty());
}

TEST_F(PublicacaoNaSala, OVideoPrivadoVaiComoASuaCapa) {
  capa = pngDeVerdade(6);
  const auto acoes = publicar({acao({midia(kVideo + "/arquivo", "video/mp4", "videos/clip.mp4",
                                          {.miniatura = kVideo + "/capa"})})});
  EXPECT_EQ(capasPedidas, std::vector<std::string>{kVideo + "/capa"});
  ASSERT_EQ(envios.size(), 1u);
  EXPECT_EQ(envios[0].corpo["nome"], "clip-capa.png");
  EXPECT_EQ(envios[0].corpo["tipo"], "image/png");
  const Json esperada = {{"fonte", referenciaDe(*capa)},
                         {"miniatura", referenciaDe(*capa)},
                         {"mime", "image/png"},
                         {"nome", "clip-capa.png"},
                         {"sensivel", false}};
  EXPECT_EQ(acoes[0]["midias"].dump(), Json::array({esperada}).dump());

  // A cover that is no picture is dropped with its video.
  envios.clear();
  capa = "<html>erro</html>";
  const std::string outro = "/v1/zu/video/99992222333344445555666677778888";
  const auto semCapa = publicar({acao({midia(outro + "/arquivo", "video/mp4", "b.mp4", {.miniatura = outro + "/capa"})})});
  EXPECT_TRUE(envios.empty());
  EXPECT_FALSE(semCapa[0].contains("midias"));
}

TEST_F(PublicacaoNaSala, SoAsVinteEQuatroPrimeirasImagensDaRespostaVao) {
  std::vector<AcaoDaIa> acoes;
  for (int i = 0; i < 30; ++i) {
    const std::string n = std::to_string(i);
    acoes.push_back(acao({midia("https://cdn.example.com/" + n + "a.png"), midia("https://cdn.example.com/" + n + "b.png")},
                         "acao " + n));
  }
  const auto r = publicar(acoes);
  ASSERT_EQ(r.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(r[i]["rotulo"], "acao " + std::to_string(i));
    EXPECT_EQ(r[i].contains("midias"), i < 12) << i;
  }
  EXPECT_EQ(r[11]["midias"][1]["fonte"], "https://cdn.example.com/11b.png");
  EXPECT_TRUE(envios.empty());
}

} // namespace teste_publicacao_na_sala
