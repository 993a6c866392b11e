#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/trilho/linhas_do_contexto.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"

namespace {

using namespace zerezi;

TEST(NumeroCurto, TokenCounts) {
  const std::vector<std::pair<std::int64_t, std::string>> casos = {
      {0, "0"},         {999, "999"},          {1000, "1k"},       {1500, "1.5k"},     {12000, "12k"},
      {128000, "128k"}, {999999, "1000.0k"},   {1000000, "1M"},    {1048576, "1.0M"},  {2000000, "2M"},
      {1250000, "1.3M"}, {1049, "1.0k"},
  };
  for (const auto& [n, texto] : casos) EXPECT_EQ(numeroCurtoDeTokens(n), texto) << n;
}

TEST(TextosDoContexto, RowsByProviderKind) {
  EntradasDoContexto semProvedor;
  semProvedor.temProvedor = false;
  auto x = textosDoContexto(semProvedor);
  EXPECT_EQ(x.modelo, "Não selecionado");
  EXPECT_EQ(x.janela, "Escolha um provedor");
  EXPECT_EQ(x.resumo, "Ativo a partir de 12k tokens");
  EXPECT_EQ(x.vivo, "");
  EXPECT_FALSE(x.ajustesAvancados);

  EntradasDoContexto gerenciado;
  gerenciado.temProvedor = gerenciado.daCasa = gerenciado.gerenciado = true;
  gerenciado.modelo = "casa-1";
  gerenciado.rotuloDoModelo = "Casa 1";
  gerenciado.janela = 200000;
  gerenciado.tokensVivos = 1500;
  x = textosDoContexto(gerenciado);
  EXPECT_EQ(x.modelo, "Casa 1");
  EXPECT_EQ(x.janela, "Gerenciada pela Brenlo");
  EXPECT_NE(x.explicacao.find("Brenlo"), std::string::npos);
  EXPECT_EQ(x.vivo, "1.5k tokens estimados");
  EXPECT_FALSE(x.ajustesAvancados);

  EntradasDoContexto casa = gerenciado;
  casa.gerenciado = false;
  EXPECT_EQ(textosDoContexto(casa).janela, "200k");
  casa.janela.reset();
  EXPECT_EQ(textosDoContexto(casa).janela, "Aguardando o modelo informar");
  EXPECT_EQ(textosDoContexto(casa).explicacao.find("Brenlo"), std::string::npos);

  EntradasDoContexto api;
  api.temProvedor = true;
  api.resumoLigado = false;
  x = textosDoContexto(api);
  EXPECT_EQ(x.janela, "Pertence à API configurada");
  EXPECT_EQ(x.resumo, "Desligado neste provedor");
  EXPECT_TRUE(x.ajustesAvancados);
}

class EntradasDoContextoTest : public teste::EstadoTeste {};

TEST_F(EntradasDoContextoTest, ReadFromTheStateAndSettings) {
  auto e = entradasDoContexto(*estado);
  EXPECT_FALSE(e.temProvedor);
  EXPECT_FALSE(e.temConversa);
  EXPECT_EQ(e.limite, 12000);
  EXPECT_TRUE(e.resumoLigado);
  EXPECT_EQ(e.modelo, "");

  base::rodar(store->preferencias().gravar("compact_limit", std::int64_t{30000}));
  base::rodar(store->preferencias().gravar("auto_compact", false));
  e = entradasDoContexto(*estado);
  EXPECT_EQ(e.limite, 30000);
  EXPECT_FALSE(e.resumoLigado);

  // A provider's own switch wins over the setting.
  ProviderProfile p("api");
  p.model = "modelo-padrao";
  p.autoResumo = true;
  p.resumoLimite = 50000;
  provedoresEMotores(*estado).providers.push_back(p);
  e = entradasDoContexto(*estado);
  EXPECT_TRUE(e.temProvedor);
  EXPECT_FALSE(e.daCasa);
  EXPECT_TRUE(e.resumoLigado);
  EXPECT_EQ(e.limite, p.limiteDeResumo());
  EXPECT_EQ(e.modelo, "modelo-padrao");
  EXPECT_FALSE(e.janela);

  provedoresEMotores(*estado).providers.front().autoResumo = false;
  base::rodar(store->preferencias().gravar("auto_compact", true));
  EXPECT_FALSE(entradasDoContexto(*estado).resumoLigado);

  // The open conversation's model wins unless it is blank.
  Conversation c = gravarConversa("Uma", 1);
  c.model = "  ";
  nucleo(*estado).current = c;
  EXPECT_EQ(entradasDoContexto(*estado).modelo, "modelo-padrao");
  nucleo(*estado).current->model = "outro-modelo";
  e = entradasDoContexto(*estado);
  EXPECT_EQ(e.modelo, "outro-modelo");
  EXPECT_TRUE(e.temConversa);
}

} // namespace
