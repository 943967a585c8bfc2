import { TestBed } from '@angular/core/testing';
import { App } from './app';

describe('App', () => {
  it('renders the main element', async () => {
    const fixture = TestBed.createComponent(App);
    await fixture.whenStable();
    expect(fixture.nativeElement.querySelector('main')).not.toBeNull();
  });
});
