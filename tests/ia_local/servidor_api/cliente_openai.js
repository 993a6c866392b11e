// Drives the local API with the official client; prints one JSON report.
const OpenAI = require('openai');

async function main() {
  const [baseURL, apiKey] = process.argv.slice(2);
  const client = new OpenAI({ baseURL, apiKey, maxRetries: 0 });
  const out = {};
  const models = await client.models.list();
  out.models = models.data.map((m) => m.id);
  const chat = await client.chat.completions.create({
    model: 'gen', messages: [{ role: 'user', content: 'oi' }],
  });
  out.chat = chat.choices[0].message.content;
  const stream = await client.chat.completions.create({
    model: 'gen', messages: [{ role: 'user', content: 'oi' }], stream: true,
  });
  let text = '';
  for await (const part of stream) text += part.choices[0]?.delta?.content ?? '';
  out.stream = text;
  const emb = await client.embeddings.create({ model: 'emb', input: 'oi' });
  out.embedding = emb.data[0].embedding.length;
  try {
    await new OpenAI({ baseURL, apiKey: 'errada', maxRetries: 0 }).models.list();
    out.wrongKey = 'accepted';
  } catch (e) {
    out.wrongKey = `${e.status} ${e.code}`;
  }
  console.log(JSON.stringify(out));
}

main().catch((e) => {
  console.log(JSON.stringify({ failed: String(e) }));
  process.exit(1);
});
