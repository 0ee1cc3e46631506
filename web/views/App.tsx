export function App() {
  return (
    <main className="qz-app">
      <h1>quillmar</h1>
    </main>
  );
}
